// Image files decoded by the router: bitmaps of every layout the BMP reader
// takes and the ones it refuses, GIF frames laid over one another, and a
// TIFF whose chain of pages breaks off.
#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "capture_support.h"
#include "veltrane/router.h"

using capture_support::Held;
using capture_support::Hold;
using capture_support::LiveObjectsTest;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::COriginalImageResultItem;
using veltrane::orv::CCapturedResultArray;
using veltrane::orv::COrvellaRouter;
using Bytes = std::vector<unsigned char>;

namespace {

// Builds small image files in memory, has the router decode them and compares the pages pixel by
// pixel. BmpSpec and Bmp lay out a bitmap byte by byte, so a test can state impossible values; Gif
// writes its frames through giflib, and the refusal tests then cut or patch the bytes. Decode
// brings each page to packed RGB, so files of different depth and row order can share one expected
// picture. Files that must be refused are checked by error code and full message. The last test
// cuts a multi-page TIFF fixture and looks at each result directly.
class ImageFileTest : public LiveObjectsTest {
 protected:
  // The pages of encoded bytes as packed RGB rows (gray pages as three
  // equal channels), or the error of the first page.
  struct Decoded {
    int code = 0;
    std::string text;
    // A flat list: page p has its width at 2p and its height at 2p + 1.
    std::vector<int> sizes;  // width, height of each page
    std::vector<Bytes> pages;
  };

  Decoded Decode(const Bytes& bytes) {
    Decoded d;
    auto array = Hold(router.CaptureMultiPages(bytes.data(), static_cast<int>(bytes.size()), ""));
    for (int p = 0; p < array->GetResultsCount(); ++p) {
      const auto* page = array->GetResult(p);
      // Stops at the first page that failed; pages read before it stay in the result, and the
      // error is that page's.
      if (page->GetErrorCode() != EC_OK) {
        d.code = page->GetErrorCode();
        d.text = page->GetErrorString();
        return d;
      }
      // The cast is unchecked: it relies on the first item of a page read without error being its
      // original image.
      const CImageData* image = static_cast<const COriginalImageResultItem*>(page->GetItem(0))->GetImageData();
      // Any format other than grayscale is read as three bytes a pixel in the order they are
      // stored.
      const int channels = image->GetImagePixelFormat() == IPF_GRAYSCALED ? 1 : 3;
      Bytes rgb;
      // Rows are found by the stride, so padding at their ends is left out: with a stride of 8 and
      // three channels, pixel (1,1) starts at byte 8 + 3 = 11.
      for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
          for (int c = 0; c < 3; ++c)
            rgb.push_back(image->GetBytes()[y * image->GetStride() + x * channels + (channels == 1 ? 0 : c)]);
      d.sizes.push_back(image->GetWidth());
      d.sizes.push_back(image->GetHeight());
      d.pages.push_back(rgb);
    }
    return d;
  }

  COrvellaRouter router;
};

// Writes the low 16 bits, lowest byte first, over bytes that must already exist; it does not grow
// the vector.
void Put16(Bytes& b, std::size_t at, unsigned v) {
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A bitmap file: its header of `headerSize` bytes (12, 40 or more), then
// `extra` (bit-field masks after a 40-byte header, a palette), then the
// rows as stored.
struct BmpSpec {
  // The defaults describe a plain 2 x 2 bitmap of 24 bits a pixel, so each test sets only what it
  // is about.
  int headerSize = 40;
  int width = 2, height = 2;
  int planes = 1;
  int bits = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> headerMasks;  // R, G, B, A in a header of 52 bytes or more
  Bytes extra;
  // Stored as given: the test itself must pad each row to a multiple of 4 bytes and put the rows
  // in file order.
  Bytes rows;
};

Bytes Bmp(const BmpSpec& s) {
  // The 14 bytes are the file header that precedes the bitmap header. Nothing in the spec is
  // checked, so that broken files can be made too.
  Bytes b(14 + s.headerSize, 0);
  b[0] = 'B';
  b[1] = 'M';
  // Where the pixels start: with a 40-byte header and a palette of 16 bytes this is 14 + 40 + 16 =
  // 70.
  Put32(b, 10, static_cast<uint32_t>(14 + s.headerSize + s.extra.size()));
  Put32(b, 14, static_cast<uint32_t>(s.headerSize));
  // The 12-byte header holds width and height as 16-bit numbers; the longer ones use 32 bits,
  // which moves the fields after them.
  if (s.headerSize == 12) {
    Put16(b, 18, static_cast<unsigned>(s.width));
    Put16(b, 20, static_cast<unsigned>(s.height));
    Put16(b, 22, static_cast<unsigned>(s.planes));
    Put16(b, 24, static_cast<unsigned>(s.bits));
  } else {
    Put32(b, 18, static_cast<uint32_t>(s.width));
    // A negative height wraps to its two's complement form, -2 to 0xFFFFFFFE, which is how a
    // bitmap says that its top row comes first.
    Put32(b, 22, static_cast<uint32_t>(s.height));
    Put16(b, 26, static_cast<unsigned>(s.planes));
    Put16(b, 28, static_cast<unsigned>(s.bits));
    // Ends at byte 34, so this branch needs a header of at least 20 bytes, the shortest the tests
    // use here.
    Put32(b, 30, s.compression);
    // The masks follow the first 40 header bytes, at 14 + 40 = 54. Four of them reach byte 70, so
    // the header must have at least 56 bytes.
    for (std::size_t i = 0; i < s.headerMasks.size(); ++i) Put32(b, 54 + 4 * i, s.headerMasks[i]);
  }
  b.insert(b.end(), s.extra.begin(), s.extra.end());
  b.insert(b.end(), s.rows.begin(), s.rows.end());
  // The file size is filled in last, once the palette and rows have been added.
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

Bytes Le32s(const std::vector<uint32_t>& v) {
  Bytes b(4 * v.size());
  for (std::size_t i = 0; i < v.size(); ++i) Put32(b, 4 * i, v[i]);
  return b;
}

// --- GIF files written with giflib ------------------------------------------------

int Collect(GifFileType* gif, const GifByteType* data, int n) {
  // giflib hands back the pointer given to EGifOpen, here the output vector. The return value must
  // be the full n, since giflib treats a smaller number as a failed write.
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

struct GifFrame {
  // The tests fill this struct by position, so the order of the fields must not change.
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int transparent = NO_TRANSPARENT_COLOR;
  int disposal = DISPOSAL_UNSPECIFIED;
  // Must hold width x height entries; Gif copies whole rows out of it without a check.
  std::vector<GifPixelType> pixels;  // rows top to bottom
};

// A GIF of a screen with a palette of red, green, blue and black.
Bytes Gif(int width, int height, const std::vector<GifFrame>& frames) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Collect, &error);
  if (gif == nullptr) return out;
  const GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // Selects the 89a version, the one that has the graphics control extension written for each
  // frame below.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 2, 0, map);
  for (const GifFrame& f : frames) {
    GraphicsControlBlock gcb{f.disposal, false, 0, f.transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    // The extension applies to the image that follows it, so it has to be written before the image
    // descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    // No colour map of its own: each frame uses the palette of the screen.
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
    std::vector<GifPixelType> row(static_cast<std::size_t>(f.width));
    // First row and row distance of the four interlace passes. giflib writes lines in the order it
    // gets them, so the reordering is done here: 8 rows go out as 0, 4, 2, 6, 1, 3, 5, 7.
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (f.interlaced ? 4 : 1); ++pass)
      for (int y = f.interlaced ? start[pass] : 0; y < f.height; y += f.interlaced ? step[pass] : 1) {
        // EGifPutLine wants a writable line and masks the pixels in place, while the frame is
        // const, so each row goes through a buffer.
        std::memcpy(row.data(), &f.pixels[static_cast<std::size_t>(y) * f.width], row.size());
        EGifPutLine(gif, row.data(), f.width);
      }
  }
  // Closing writes the trailer, so `out` is complete only after this call. The map is freed
  // separately because the screen descriptor took its own copy.
  EGifCloseFile(gif, &error);
  if (map != nullptr) GifFreeMapObject(map);
  return out;
}

constexpr unsigned char R[3] = {255, 0, 0}, G[3] = {0, 255, 0}, B[3] = {0, 0, 255}, K[3] = {0, 0, 0},
                        W[3] = {255, 255, 255};

Bytes Pixels(std::initializer_list<const unsigned char*> pixels) {
  Bytes b;
  // Each pointer must lead to three bytes, as the colour constants above do.
  for (const unsigned char* p : pixels) b.insert(b.end(), p, p + 3);
  return b;
}

}  // namespace

TEST_F(ImageFileTest, BitmapsOfEachLayout) {
  // Every case is 2 x 2: red, green on the top row; blue, black below.
  const Bytes expected = Pixels({R, G, B, K});
  const Bytes palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};  // BGRx: R, G, B, K
  // Joins two rows in file order; the names fit bitmaps stored from the bottom up.
  auto rows = [](Bytes bottom, Bytes top) {
    bottom.insert(bottom.end(), top.begin(), top.end());
    return bottom;
  };
  struct Case {
    const char* name;
    BmpSpec spec;
  };
  BmpSpec bgr;  // rows of 6 bytes padded to 8, bottom row first
  bgr.rows = rows({255, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 255, 0, 255, 0, 0, 0});
  BmpSpec topDown = bgr;
  topDown.height = -2;
  // With the top row first, the first argument is the upper row, so the colours trade places
  // compared with `bgr`.
  topDown.rows = rows({0, 0, 255, 0, 255, 0, 0, 0}, {255, 0, 0, 0, 0, 0, 0, 0});
  BmpSpec core = bgr;
  core.headerSize = 12;
  BmpSpec eight;
  eight.bits = 8;
  eight.extra = palette;
  eight.rows = rows({2, 3, 0, 0}, {0, 1, 0, 0});
  BmpSpec four = eight;
  four.bits = 4;
  // Two pixels share a byte, the left one in the high half: 0x23 is index 2, blue, then index 3,
  // black.
  four.rows = rows({0x23, 0, 0, 0}, {0x01, 0, 0, 0});
  BmpSpec coreEight = eight;  // 3-byte palette entries after the oldest header
  coreEight.headerSize = 12;
  coreEight.extra = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
  BmpSpec sixteen;  // 5-5-5 by default
  sixteen.bits = 16;
  // Little-endian words: 0x001F is blue and 0x0000 black in the bottom row, 0x7C00 red and 0x03E0
  // green in the top one. Two pixels fill 4 bytes, so there is no padding.
  sixteen.rows = rows({0x1F, 0x00, 0x00, 0x00}, {0x00, 0x7C, 0xE0, 0x03});
  BmpSpec fields565 = sixteen;
  fields565.compression = 3;
  // A 40-byte header has no room for masks, so they stand right after it, where a palette would
  // be.
  fields565.extra = Le32s({0xF800, 0x07E0, 0x001F});
  fields565.rows = rows({0x1F, 0x00, 0x00, 0x00}, {0x00, 0xF8, 0xE0, 0x07});
  BmpSpec argb;  // a 108-byte header with an alpha mask; alpha 255
  argb.headerSize = 108;
  argb.bits = 32;
  argb.compression = 3;
  argb.headerMasks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  // Blue, green, red, alpha for each pixel. With alpha at 255 the colours must come out unchanged.
  argb.rows = rows({255, 0, 0, 255, 0, 0, 0, 255}, {0, 0, 255, 255, 0, 255, 0, 255});
  const Case cases[] = {
      {"24 bits, bottom row first", bgr}, {"24 bits, top row first", topDown},
      {"24 bits, 12-byte header", core},  {"8-bit palette", eight},
      {"4-bit palette", four},            {"8 bits, 3-byte palette entries", coreEight},
      {"16 bits, 5-5-5", sixteen},        {"16 bits, 5-6-5 bit fields", fields565},
      {"32 bits with alpha", argb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(Bmp(c.spec));
    ASSERT_EQ(d.code, EC_OK) << d.text;
    EXPECT_EQ(d.sizes, (std::vector<int>{2, 2}));
    EXPECT_EQ(d.pages, std::vector<Bytes>{expected});
  }

  // One bit a pixel, and alpha laid over white.
  BmpSpec one;
  one.width = 3;
  one.height = 1;
  one.bits = 1;
  one.extra = {0, 0, 0, 0, 255, 255, 255, 0};  // black, white
  // The leftmost pixel is the highest bit: 0xA0 is 1010 0000, and its first three bits give white,
  // black, white.
  one.rows = {0xA0, 0, 0, 0};                  // 1 0 1
  EXPECT_EQ(Decode(Bmp(one)).pages, std::vector<Bytes>{Pixels({W, K, W})});
  BmpSpec clear = argb;
  clear.width = 1;
  clear.height = 1;
  // Alpha 0 lets the white below show through, so the black colour values must not appear.
  clear.rows = {0, 0, 0, 0};  // transparent black
  EXPECT_EQ(Decode(Bmp(clear)).pages, std::vector<Bytes>{Pixels({W})});
  // Indexes beyond a short palette take its last entry.
  BmpSpec shortPalette = eight;
  // Two entries of 4 bytes remain, and the pixel offset moves to 14 + 40 + 8 = 62. The bottom
  // row's indexes 2 and 3 lie past the end, and both give green.
  shortPalette.extra.resize(8);  // red, green
  EXPECT_EQ(Decode(Bmp(shortPalette)).pages, std::vector<Bytes>{Pixels({R, G, G, G})});
}

TEST_F(ImageFileTest, BitmapsThatAreRefused) {
  BmpSpec base;
  base.rows = Bytes(16, 0);
  // Applies one change to a fresh copy of the good bitmap, so each case has a single cause for its
  // refusal and cases cannot affect one another.
  auto with = [&](auto change) {
    BmpSpec s = base;
    change(s);
    return Bmp(s);
  };
  Bytes cut = Bmp(base);
  // One byte short of the two full rows of 8 that the header promises.
  cut.resize(cut.size() - 1);
  Bytes wrongOffset = Bmp(base);
  Put32(wrongOffset, 10, 20);  // inside the header
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"run-length compressed", with([](BmpSpec& s) { s.bits = 8, s.compression = 1; }),
       "compression 1 is not supported"},
      {"pixels cut short", cut, "the pixels are cut short"},
      {"pixels before the headers end", wrongOffset, "the pixels are cut short"},
      {"no width", with([](BmpSpec& s) { s.width = 0; }), "the bitmap is 0 x 2 pixels"},
      {"negative width", with([](BmpSpec& s) { s.width = -2; }), "the bitmap is -2 x 2 pixels"},
      {"two planes", with([](BmpSpec& s) { s.planes = 2; }), "the bitmap has 2 planes"},
      {"7 bits a pixel", with([](BmpSpec& s) { s.bits = 7; }), "7 bits a pixel"},
      {"bit fields of 24 bits", with([](BmpSpec& s) { s.compression = 3; }), "bit fields in a bitmap of 24 bits"},
      {"masks cut short", with([](BmpSpec& s) { s.bits = 32, s.compression = 3, s.rows.clear(); }),
       "the colour masks are cut short"},
      {"a palette that is not there", with([](BmpSpec& s) { s.bits = 8, s.rows.clear(); }),
       "the bitmap has no palette"},
      {"a header of 20 bytes", with([](BmpSpec& s) { s.headerSize = 20; }), "the bitmap header is cut short"},
      {"headers only", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0}, "the headers are cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.code, EC_IMAGE_READ_FAILED);
    // The whole message is compared, so a file refused for a reason other than the intended one
    // fails too.
    EXPECT_EQ(d.text, std::string("The BMP data could not be decoded (") + c.reason + ").");
  }
  // 2^20 x 2^20 is 2^40 pixels, more than 32 bits can count. The file holds only 16 bytes of
  // pixels, so the message also shows that the size is judged before the missing pixels are
  // noticed.
  const Decoded huge = Decode(with([](BmpSpec& s) { s.width = 1 << 20, s.height = 1 << 20; }));
  EXPECT_EQ(huge.code, EC_IMAGE_READ_FAILED);
  EXPECT_EQ(huge.text, "The BMP image is too large to read (1048576 x 1048576).");
}

TEST_F(ImageFileTest, GifFramesAreLaidOverOneAnother) {
  // Index 0 red, 1 green, 2 blue, 3 black.
  GifFrame full{0, 0, 2, 2, false, NO_TRANSPARENT_COLOR, DISPOSAL_UNSPECIFIED, {0, 1, 2, 3}};
  GifFrame corner{1, 1, 1, 1, false, NO_TRANSPARENT_COLOR, DISPOSAL_UNSPECIFIED, {1}};
  // The left pixel has the transparent index 0 and keeps what is there; the right one paints blue
  // over green.
  GifFrame seeThrough{0, 0, 2, 1, false, 0, DISPOSAL_UNSPECIFIED, {0, 2}};  // red is transparent
  GifFrame cleared = full;
  // Disposal takes effect after the frame's own page: page 0 still shows the full picture, and the
  // next frame is drawn on white.
  cleared.disposal = DISPOSE_BACKGROUND;
  GifFrame restored = corner;
  // Its page shows the green corner, but the following frame starts from the picture before it, so
  // the corner is black again.
  restored.disposal = DISPOSE_PREVIOUS;
  // Only its first pixel falls on the 2 x 2 screen, at (1,1); the other three are dropped.
  GifFrame beyond{1, 1, 2, 2, false, NO_TRANSPARENT_COLOR, DISPOSAL_UNSPECIFIED, {2, 2, 2, 2}};
  // If the rows were left in file order, the column would read red, black, blue, green, green,
  // black, blue, red instead of the expected picture.
  GifFrame interlaced{0, 0, 1, 8, true, NO_TRANSPARENT_COLOR, DISPOSAL_UNSPECIFIED, {0, 1, 2, 3, 3, 2, 1, 0}};
  struct Case {
    const char* name;
    int width, height;
    std::vector<GifFrame> frames;
    std::vector<Bytes> pages;
  };
  const Case cases[] = {
      {"one frame", 2, 2, {full}, {Pixels({R, G, B, K})}},
      {"a part over the first", 2, 2, {full, corner}, {Pixels({R, G, B, K}), Pixels({R, G, B, G})}},
      {"transparent pixels keep what is below", 2, 2, {full, seeThrough},
       {Pixels({R, G, B, K}), Pixels({R, B, B, K})}},
      {"disposed to the background", 2, 2, {cleared, corner}, {Pixels({R, G, B, K}), Pixels({W, W, W, G})}},
      {"disposed to the previous picture", 2, 2, {full, restored, seeThrough},
       {Pixels({R, G, B, K}), Pixels({R, G, B, G}), Pixels({R, B, B, K})}},
      {"a frame beyond the screen is cut", 2, 2, {full, beyond}, {Pixels({R, G, B, K}), Pixels({R, G, B, B})}},
      {"an interlaced frame", 1, 8, {interlaced}, {Pixels({R, G, B, K, K, B, G, R})}},
      {"nothing drawn is white", 2, 1, {corner}, {Pixels({W, W})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(Gif(c.width, c.height, c.frames));
    ASSERT_EQ(d.code, EC_OK) << d.text;
    EXPECT_EQ(d.pages, c.pages);
  }
}

TEST_F(ImageFileTest, GifsThatAreRefused) {
  GifFrame full{0, 0, 2, 2, false, NO_TRANSPARENT_COLOR, DISPOSAL_UNSPECIFIED, {0, 1, 2, 3}};
  Bytes cut = Gif(2, 2, {full, full});
  // Takes away the trailer and the tail of the second frame's data.
  cut.resize(cut.size() - 4);
  Bytes noPalette = Gif(2, 2, {full});
  // Byte 10 holds the flags of the screen descriptor, after 6 bytes of signature and 4 of width
  // and height; its top bit announces the global colour table.
  noPalette[10] &= 0x7F;                                    // no global colour table
  // The table starts at byte 6 + 7 = 13 and takes 4 x 3 = 12 bytes. It has to go along with the
  // flag, or the reader would take colours for the next block.
  noPalette.erase(noPalette.begin() + 13, noPalette.begin() + 13 + 12);  // its 4 entries
  Bytes noScreen = Gif(2, 2, {full});
  // The width is stored in bytes 6 and 7; the height after them stays 2, as the message shows.
  noScreen[6] = noScreen[7] = 0;  // screen width 0
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"cut short", cut, "Failed to read from given file"},
      {"no colour table", noPalette, "frame 0 has no colour table"},
      {"no frames", Gif(2, 2, {}), "no frames"},
      {"a screen of no pixels", noScreen, "the screen is 0 x 2 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.code, EC_IMAGE_READ_FAILED);
    EXPECT_EQ(d.text, std::string("The GIF data could not be decoded (") + c.reason + ").");
  }
}

TEST_F(ImageFileTest, ATiffWhosePagesBreakOffEndsInAPageThatCannotBeRead) {
  Bytes tiff = capture_support::FileBytes(capture_support::FixturePath("pages.tiff"));
  // Guards the cut below: a missing or tiny fixture should stop the test here.
  ASSERT_GT(tiff.size(), 100u);
  tiff.resize(tiff.size() - 1);  // into the last page's directory, written after its pixels
  auto array = Hold(router.CaptureMultiPages(tiff.data(), static_cast<int>(tiff.size()), ""));
  // The two pages before the break are still delivered, and the broken one adds a result of its
  // own, so a caller must look at the error code of each page.
  ASSERT_EQ(array->GetResultsCount(), 3);
  EXPECT_EQ(array->GetResult(0)->GetErrorCode(), EC_OK);
  EXPECT_EQ(array->GetResult(1)->GetErrorCode(), EC_OK);
  EXPECT_EQ(array->GetResult(2)->GetErrorCode(), EC_TIFF_READ_FAILED);
  // Looking for the text at position 0 only makes this a test of how the message begins. Pages are
  // counted from 0, so the third result is page 2.
  EXPECT_EQ(std::string(array->GetResult(2)->GetErrorString()).rfind("TIFF page 2 could not be read: ", 0), 0u)
      << array->GetResult(2)->GetErrorString();
  // A single capture reads the first page.
  auto first = Hold(router.Capture(tiff.data(), static_cast<int>(tiff.size()), ""));
  EXPECT_EQ(first->GetErrorCode(), EC_OK);
}
