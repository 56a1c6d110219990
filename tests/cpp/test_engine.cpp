// The barcode reader's engine: pixel formats, image checks, formats and
// counts asked for, what it measures, and images that hold the same linear
// symbol more than once.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../sdk/src/barcode/engine.h"
#include "capture_support.h"
#include "engine_support.h"

namespace engine = veltrane::vtsl::engine;
using capture_support::Expected;
using capture_support::Fixtures;
using capture_support::FixturePath;
using capture_support::LoadImage;
using capture_support::Sorted;
using capture_support::Symbol;
using veltrane::basic_structures::CImageData;
using veltrane::vtsl::BarcodeFormat;

namespace {

// Reduces a result to sorted pairs of format name and text, so it can be compared with the
// fixture's list whatever the order. Duplicates stay, so two equal symbols must be found twice.
std::vector<Symbol> SymbolsOf(const engine::DecodeOutcome& out) {
  std::vector<Symbol> v;
  for (const engine::Symbol& s : out.symbols) v.emplace_back(s.formatString, s.text);
  return Sorted(v);
}

// An expected count of 0 sets no limit; a positive one lets the read stop once that many symbols
// are found.
engine::ReadSettings Settings(engine::Effort effort, BarcodeFormat formats = BF_DEFAULT,
                              int expected = 0) {
  engine::ReadSettings s;
  s.effort = effort;
  s.formats = formats;
  s.expectedCount = expected;
  return s;
}

// An image that fails to load comes back with width and height 0. Some tests check the width
// first, so that a missing file is not mistaken for a reading error.
engine::Grayscale Gray(const std::string& file) {
  engine::Grayscale g;
  std::string message;
  const auto image = LoadImage(file, 1);
  if (image) engine::ToGrayscale(image.get(), &g, &message);
  return g;
}

// Copies of a grayscale image side by side (across) or one above the other.
engine::Grayscale Tiled(const engine::Grayscale& g, int copies, bool across) {
  // Only one side is multiplied. The loops below fold each target position back with a remainder:
  // with a width of 100 and three copies across, column 250 takes its value from column 50.
  engine::Grayscale out;
  out.width = across ? g.width * copies : g.width;
  out.height = across ? g.height : g.height * copies;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.pixels[static_cast<std::size_t>(y) * out.width + x] =
          g.pixels[static_cast<std::size_t>(y % g.height) * g.width + x % g.width];
  return out;
}

// Images one above the other, left-aligned on white.
engine::Grayscale Stacked(const std::vector<engine::Grayscale>& parts) {
  engine::Grayscale out;
  for (const engine::Grayscale& p : parts) {
    out.width = std::max(out.width, p.width);
    out.height += p.height;
  }
  // White everywhere first, because a part narrower than the widest one leaves columns to its
  // right that nothing else writes.
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 255);
  int top = 0;
  for (const engine::Grayscale& p : parts) {
    for (int y = 0; y < p.height; ++y)
      std::memcpy(&out.pixels[static_cast<std::size_t>(top + y) * out.width],
                  &p.pixels[static_cast<std::size_t>(y) * p.width], static_cast<std::size_t>(p.width));
    top += p.height;
  }
  return out;
}

// The symbol drawn at fixtures.json's place on a page, with a margin.
engine::Grayscale Cut(const std::string& file, std::size_t symbol, int margin) {
  const engine::Grayscale g = Gray(file);
  const auto& s = Fixtures().at(file).at("symbols").at(0).at(symbol);
  // The margin is not clamped to the page: the symbol has to lie at least that far from each edge,
  // or the copy below would read outside the row or the image.
  const int x0 = s.at("left").get<int>() - margin, y0 = s.at("top").get<int>() - margin;
  engine::Grayscale out;
  out.width = s.at("width").get<int>() + 2 * margin;
  out.height = s.at("height").get<int>() + 2 * margin;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.pixels[static_cast<std::size_t>(y) * out.width + x] =
          g.pixels[static_cast<std::size_t>(y0 + y) * g.width + x0 + x];
  return out;
}

constexpr engine::Effort kEfforts[] = {engine::Effort::kSpeed, engine::Effort::kBalanced,
                                       engine::Effort::kReadRate};

// --- pixel formats ---------------------------------------------------------------

// How one pixel of a format is written: dark or light. Colours and alpha
// are chosen so that a reader that takes the channels in the wrong order,
// ignores alpha or reads 16-bit values with the wrong byte order sees no
// symbol, or sees it inverted.
struct FormatCase {
  const char* name;
  ImagePixelFormat format;
  int bitsPerPixel;
  // Writes pixel x of a row that starts out as all zero bytes. The one-bit formats depend on that,
  // since they only ever set bits.
  std::function<void(unsigned char* row, int x, bool dark)> put;
};

// A colour pair whose luminance order flips when red and blue trade places:
// dark (R 0, G 100, B 255) against light (R 255, G 100, B 0).
constexpr unsigned char kDarkR = 0, kDarkG = 100, kDarkB = 255;
// With the usual weights 0.299, 0.587 and 0.114 the dark colour has luminance 0 + 58.7 + 29.1 = 88
// and the light one 76.2 + 58.7 + 0 = 135. With red and blue exchanged the two numbers trade
// places and the symbol is inverted.
constexpr unsigned char kLightR = 255, kLightG = 100, kLightB = 0;

// Stores the low byte first whatever the machine's own order: 0x07E0 becomes E0 07.
void Put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// The values differ from format to format on purpose. BINARY_8 marks light with 1 and
// BINARY_8_INVERTED marks dark with 7, so a reader that expects 255, or tests one particular bit,
// would not pass both.
const FormatCase kFormatCases[] = {
    {"GRAYSCALED", IPF_GRAYSCALED, 8,
     [](unsigned char* r, int x, bool dark) { r[x] = dark ? 20 : 235; }},
    {"BINARY", IPF_BINARY, 1,
     [](unsigned char* r, int x, bool dark) {
       // The leftmost pixel is the highest bit of its byte: x = 10 goes to byte 1 with mask 0x80
       // >> 2 = 0x20. A set bit is light here, and in the inverted format below it is dark.
       if (!dark) r[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
     }},
    {"BINARYINVERTED", IPF_BINARYINVERTED, 1,
     [](unsigned char* r, int x, bool dark) {
       if (dark) r[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
     }},
    {"BINARY_8", IPF_BINARY_8, 8, [](unsigned char* r, int x, bool dark) { r[x] = dark ? 0 : 1; }},
    {"BINARY_8_INVERTED", IPF_BINARY_8_INVERTED, 8,
     [](unsigned char* r, int x, bool dark) { r[x] = dark ? 7 : 0; }},
    {"NV21", IPF_NV21, 8, [](unsigned char* r, int x, bool dark) { r[x] = dark ? 16 : 235; }},
    {"NV12", IPF_NV12, 8, [](unsigned char* r, int x, bool dark) { r[x] = dark ? 16 : 235; }},
    {"RGB_565", IPF_RGB_565, 16,
     [](unsigned char* r, int x, bool dark) {
       // Green has 6 bits and red and blue have 5, so the shifts differ. The light colour gives
       // 31, 25 and 0, packed as 31 << 11 | 25 << 5 = 0xFB20.
       const unsigned red = (dark ? kDarkR : kLightR) >> 3, green = (dark ? kDarkG : kLightG) >> 2,
                      blue = (dark ? kDarkB : kLightB) >> 3;
       Put16(r + 2 * x, red << 11 | green << 5 | blue);
     }},
    {"RGB_555", IPF_RGB_555, 16,
     [](unsigned char* r, int x, bool dark) {
       // All three channels have 5 bits, so green loses one more bit than in 565 and red moves
       // down to bit 10. The light colour gives 31, 12 and 0, packed as 0x7D80, with the top bit
       // unused.
       const unsigned red = (dark ? kDarkR : kLightR) >> 3, green = (dark ? kDarkG : kLightG) >> 3,
                      blue = (dark ? kDarkB : kLightB) >> 3;
       Put16(r + 2 * x, red << 10 | green << 5 | blue);
     }},
    {"RGB_888", IPF_RGB_888, 24,
     [](unsigned char* r, int x, bool dark) {
       // The names give the order of the bytes in memory: R is at the lowest address here, and B
       // is in the next format.
       r[3 * x] = dark ? kDarkR : kLightR;
       r[3 * x + 1] = dark ? kDarkG : kLightG;
       r[3 * x + 2] = dark ? kDarkB : kLightB;
     }},
    {"BGR_888", IPF_BGR_888, 24,
     [](unsigned char* r, int x, bool dark) {
       r[3 * x] = dark ? kDarkB : kLightB;
       r[3 * x + 1] = dark ? kDarkG : kLightG;
       r[3 * x + 2] = dark ? kDarkR : kLightR;
     }},
    // Alpha: light pixels are transparent black, which is white over the
    // white background; dark pixels are opaque black.
    {"ARGB_8888", IPF_ARGB_8888, 32,
     [](unsigned char* r, int x, bool dark) {
       // Alpha is the first byte in memory. A reader that ignored it would see black everywhere
       // and find no symbol.
       r[4 * x] = dark ? 255 : 0;
       r[4 * x + 1] = r[4 * x + 2] = r[4 * x + 3] = 0;
     }},
    {"ABGR_8888", IPF_ABGR_8888, 32,
     [](unsigned char* r, int x, bool dark) {
       // All colour bytes are 0, so this case depends on the place of the alpha byte alone. The
       // order of blue, green and red is covered by the one-pixel conversion test.
       r[4 * x] = dark ? 255 : 0;
       r[4 * x + 1] = r[4 * x + 2] = r[4 * x + 3] = 0;
     }},
    // 16-bit channels carry their value in the high byte, the low byte 0.
    {"RGB_161616", IPF_RGB_161616, 48,
     [](unsigned char* r, int x, bool dark) {
       // 255 << 8 is 0xFF00, stored as 00 FF. A reader that took the bytes in the wrong order
       // would see 0x00FF, which is nearly black, for a channel that should be full.
       Put16(r + 6 * x, (dark ? kDarkR : kLightR) << 8);
       Put16(r + 6 * x + 2, (dark ? kDarkG : kLightG) << 8);
       Put16(r + 6 * x + 4, (dark ? kDarkB : kLightB) << 8);
     }},
    {"ARGB_16161616", IPF_ARGB_16161616, 64,
     [](unsigned char* r, int x, bool dark) {
       // The first of the four 16-bit words is alpha, and the eight bytes of a pixel are otherwise
       // 0, as in the 8-bit alpha formats.
       Put16(r + 8 * x, dark ? 0xFF00 : 0);
       Put16(r + 8 * x + 2, 0);
       Put16(r + 8 * x + 4, 0);
       Put16(r + 8 * x + 6, 0);
     }},
    {"ABGR_16161616", IPF_ABGR_16161616, 64,
     [](unsigned char* r, int x, bool dark) {
       Put16(r + 8 * x, dark ? 0xFF00 : 0);
       Put16(r + 8 * x + 2, 0);
       Put16(r + 8 * x + 4, 0);
       Put16(r + 8 * x + 6, 0);
     }},
};

// The QR fixture written in a format, with 5 bytes of padding a row.
std::unique_ptr<CImageData> InFormat(const FormatCase& c, const engine::Grayscale& g) {
  // Rounds up to whole bytes, which matters for one bit a pixel: 290 pixels need (290 + 7) / 8 =
  // 37 bytes. The padding added next makes the stride differ from the row length, so a reader that
  // ignores the stride sees a slanted picture.
  const int rowBytes = (g.width * c.bitsPerPixel + 7) / 8;
  const int stride = rowBytes + 5;
  int rows = g.height;
  // The chroma plane of these formats follows the luminance with half as many rows, rounded up: 7
  // image rows need 4 more, 11 in all.
  if (c.format == IPF_NV21 || c.format == IPF_NV12) rows += (g.height + 1) / 2;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(stride) * rows, 0);
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      c.put(&bytes[static_cast<std::size_t>(y) * stride], x,
            g.pixels[static_cast<std::size_t>(y) * g.width + x] < 128);
  for (std::size_t i = static_cast<std::size_t>(stride) * g.height; i < bytes.size(); ++i)
    bytes[i] = 128;  // neutral chroma
  return std::make_unique<CImageData>(bytes.size(), bytes.data(), g.width, g.height, stride,
                                      c.format);
}

}  // namespace

TEST(EnginePixelFormats, EveryFormatReadsTheQrFixture) {
  const engine::Grayscale g = Gray("qr.png");
  ASSERT_GT(g.width, 0);
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::BitsPerPixel(c.format), c.bitsPerPixel);
    const auto image = InFormat(c, g);
    // Starts with text so that the check for an empty string shows CheckImage clearing the message
    // on success, not just leaving it alone.
    std::string message = "untouched";
    ASSERT_EQ(engine::CheckImage(image.get(), &message), EC_OK) << message;
    EXPECT_EQ(message, "");
    const engine::DecodeOutcome out = engine::Decode(image.get(), Settings(engine::Effort::kBalanced));
    EXPECT_EQ(out.errorCode, EC_OK) << out.errorText;
    EXPECT_EQ(SymbolsOf(out), Expected("qr.png"));
  }
}

TEST(EnginePixelFormats, GrayscaleConversionFollowsTheChannelOrder) {
  // One pixel per format: the luminance the conversion must give.
  struct Pixel {
    const char* name;
    ImagePixelFormat format;
    std::vector<unsigned char> bytes;
    int gray;
  };
  // Full red gives 0.299 * 255 = 76, green 150 and blue 29. Alpha mixes with white: black at alpha
  // 128 leaves 255 - 128 = 127. The two 8-bit opaque blues hold the same colour with their bytes
  // in opposite orders, so a mix-up of ARGB and ABGR gives 76 where 29 is due.
  const Pixel pixels[] = {
      {"RGB_888 red", IPF_RGB_888, {255, 0, 0}, 76},
      {"BGR_888 red", IPF_BGR_888, {0, 0, 255}, 76},
      {"ARGB_8888 opaque blue", IPF_ARGB_8888, {255, 0, 0, 255}, 29},
      {"ABGR_8888 opaque blue", IPF_ABGR_8888, {255, 255, 0, 0}, 29},
      {"ARGB_8888 transparent black", IPF_ARGB_8888, {0, 0, 0, 0}, 255},
      {"ARGB_8888 half black", IPF_ARGB_8888, {128, 0, 0, 0}, 127},
      {"RGB_565 green", IPF_RGB_565, {0xE0, 0x07}, 150},
      {"RGB_555 green", IPF_RGB_555, {0xE0, 0x03}, 150},
      {"RGB_161616 blue", IPF_RGB_161616, {0, 0, 0, 0, 0xFF, 0xFF}, 29},
      {"ABGR_16161616 opaque red", IPF_ABGR_16161616, {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}, 76},
      {"BINARY bit set", IPF_BINARY, {0x80}, 255},
      {"BINARYINVERTED bit set", IPF_BINARYINVERTED, {0x80}, 0},
      {"BINARY_8_INVERTED 0", IPF_BINARY_8_INVERTED, {0}, 255},
  };
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(p.name);
    // The image is one pixel, so its single row, and with it the stride, is as long as the bytes
    // given.
    const CImageData image(p.bytes.size(), p.bytes.data(), 1, 1, static_cast<int>(p.bytes.size()),
                           p.format);
    engine::Grayscale g;
    std::string message;
    ASSERT_EQ(engine::ToGrayscale(&image, &g, &message), EC_OK) << message;
    ASSERT_EQ(g.pixels.size(), 1u);
    // One level of tolerance leaves room for rounding in the weights and in widening 5 or 6 bits
    // to 8.
    EXPECT_NEAR(g.pixels[0], p.gray, 1);
  }
}

TEST(EngineImageChecks, InvalidImagesGiveTheirCodesAndMessages) {
  // One buffer serves the cases that have bytes. What the checks go by is the length each case
  // declares, not the size of this buffer.
  const std::vector<unsigned char> bytes(64 * 64 * 4, 255);
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CImageData>()> make;
    int code;
    const char* inMessage;
  };
  // Returns a function that builds the image later, when the loop calls make. The numbers are
  // captured by value because the parameters are gone by then, and the buffer by reference because
  // it outlives the cases. The format is an int so that 99 and -1 can be passed.
  auto image = [&](unsigned long long length, int w, int h, int stride, int format) {
    return [=, &bytes] {
      return std::make_unique<CImageData>(length, length == 0 ? nullptr : bytes.data(), w, h,
                                          stride, static_cast<ImagePixelFormat>(format));
    };
  };
  // The messages must name the offending numbers. An 8 x 8 gray image needs 64 bytes, so 63 is one
  // short; NV21 adds 4 chroma rows of 8, which makes 96. The last case also declares too few bytes
  // but must be refused for its size, 2^30 pixels.
  const Case cases[] = {
      {"null", [] { return std::unique_ptr<CImageData>(); }, EC_NULL_POINTER, "null"},
      {"default image", [] { return std::make_unique<CImageData>(); }, EC_IMAGE_DATA_INVALID,
       "size"},
      {"no bytes", image(0, 8, 8, 8, IPF_GRAYSCALED), EC_IMAGE_DATA_INVALID, "no pixel bytes"},
      {"width 0", image(64, 0, 8, 8, IPF_GRAYSCALED), EC_IMAGE_DATA_INVALID, "0 x 8"},
      {"negative height", image(64, 8, -2, 8, IPF_GRAYSCALED), EC_IMAGE_DATA_INVALID, "8 x -2"},
      {"stride below a row", image(64, 8, 8, 7, IPF_GRAYSCALED), EC_IMAGE_DATA_INVALID, "stride 7"},
      {"negative stride", image(64, 8, 8, -8, IPF_GRAYSCALED), EC_IMAGE_DATA_INVALID, "stride -8"},
      {"RGB stride of a gray row", image(192, 8, 8, 8, IPF_RGB_888), EC_IMAGE_DATA_INVALID,
       "stride 8"},
      {"bytes short by one", image(63, 8, 8, 8, IPF_GRAYSCALED), EC_IMAGE_DATA_INVALID, "needs 64"},
      {"NV21 without chroma", image(64, 8, 8, 8, IPF_NV21), EC_IMAGE_DATA_INVALID, "needs 96"},
      {"unknown format", image(64, 8, 8, 8, 99), EC_IMAGE_PIXEL_FORMAT_NOT_MATCH, "format 99"},
      {"negative format", image(64, 8, 8, 8, -1), EC_IMAGE_PIXEL_FORMAT_NOT_MATCH, "format -1"},
      {"too many pixels", image(64, 1 << 15, 1 << 15, 1 << 15, IPF_GRAYSCALED),
       EC_IMAGE_DATA_INVALID, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto img = c.make();
    std::string message;
    EXPECT_EQ(engine::CheckImage(img.get(), &message), c.code);
    EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
    // The message is optional: null for it must give the same code.
    EXPECT_EQ(engine::CheckImage(img.get(), nullptr), c.code);
    // Decode makes the same check before it reads, so code and text match those of CheckImage and
    // no symbols come with them.
    const engine::DecodeOutcome out = engine::Decode(img.get(), Settings(engine::Effort::kSpeed));
    EXPECT_EQ(out.errorCode, c.code);
    EXPECT_EQ(out.errorText, message);
    EXPECT_TRUE(out.symbols.empty());
  }
  // The smallest valid forms of the boundary cases.
  EXPECT_EQ(engine::CheckImage(image(64, 8, 8, 8, IPF_GRAYSCALED)().get(), nullptr), EC_OK);
  // Eight one-bit pixels fill exactly one byte, so a stride of 1 and 8 bytes in all are enough.
  EXPECT_EQ(engine::CheckImage(image(8, 8, 8, 1, IPF_BINARY)().get(), nullptr), EC_OK);
  EXPECT_EQ(engine::CheckImage(image(96, 8, 8, 8, IPF_NV12)().get(), nullptr), EC_OK);
  // A default Grayscale is 0 x 0, which is refused as invalid data and is not reported as a page
  // without symbols.
  engine::Grayscale empty;
  EXPECT_EQ(engine::DecodeGrayscale(empty, Settings(engine::Effort::kSpeed)).errorCode,
            EC_IMAGE_DATA_INVALID);
}

// --- the same linear symbol more than once ------------------------------------------

TEST(EngineRepeatedLinearSymbols, TwoIdenticalCode128SideBySide) {
  for (engine::Effort effort : kEfforts) {
    SCOPED_TRACE(static_cast<int>(effort));
    const engine::DecodeOutcome out = engine::DecodeGrayscale(Gray("two_code128.png"), Settings(effort));
    ASSERT_EQ(out.errorCode, EC_OK);
    // Equal format and text must not be taken for one symbol found twice: the sorted list has to
    // hold both.
    EXPECT_EQ(SymbolsOf(out), Expected("two_code128.png"));
    ASSERT_EQ(out.symbols.size(), 2u);
    // Reading order: the left one first; they do not overlap.
    EXPECT_LT(out.symbols[0].corners[1].x, out.symbols[1].corners[0].x);
  }
}

TEST(EngineRepeatedLinearSymbols, LargeCode128FoundOnceAtEveryScale) {
  const engine::Grayscale g = Gray("big_code128.png");
  for (engine::Effort effort : kEfforts) {
    SCOPED_TRACE(static_cast<int>(effort));
    const engine::DecodeOutcome out = engine::DecodeGrayscale(g, Settings(effort));
    EXPECT_EQ(SymbolsOf(out), Expected("big_code128.png"));
    ASSERT_EQ(out.symbols.size(), 1u);
    // The module size is given in pixels of the input image, so it is 8 as drawn, however the
    // engine got to the symbol.
    EXPECT_EQ(out.symbols[0].moduleSize, 8);
  }
}

TEST(EngineRepeatedLinearSymbols, TiledCopiesAreEachFoundOnce) {
  struct Case {
    const char* file;
    int copies;
    bool across;
  };
  const Case cases[] = {
      {"code128.png", 3, true}, {"code128.png", 3, false}, {"ean13.png", 4, true},
      {"ean13.png", 2, false},  {"two_code128.png", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.across ? " across x" : " down x") +
                 std::to_string(c.copies));
    const engine::Grayscale g = Tiled(Gray(c.file), c.copies, c.across);
    const std::vector<Symbol> one = Expected(c.file);
    std::vector<Symbol> expected;
    // The expected list repeats the file's own symbols once per copy, so two_code128.png stacked
    // twice calls for four.
    for (int i = 0; i < c.copies; ++i) expected.insert(expected.end(), one.begin(), one.end());
    for (engine::Effort effort : kEfforts) {
      // At speed the linear readers scan only rows near the middle of the
      // image, where symbols above and below are not.
      if (!c.across && effort == engine::Effort::kSpeed) continue;
      SCOPED_TRACE(static_cast<int>(effort));
      EXPECT_EQ(SymbolsOf(engine::DecodeGrayscale(g, Settings(effort))), Sorted(expected));
    }
  }
}

TEST(EngineRepeatedLinearSymbols, AnotherSymbolBetweenTwoIdenticalOnes) {
  // The Code 128 of several.png ("SEVERAL-128") between two copies of
  // code128.png ("Veltrane-128"), and the EAN-13 between two Code 128.
  const engine::Grayscale outer = Gray("code128.png");
  // Index 2 is the place of the Code 128 in the fixture's list for several.png. The 40 pixels
  // around it serve as its quiet zone once it stands between other images.
  const engine::Grayscale otherCode128 = Cut("several.png", 2, 40);
  const engine::Grayscale ean = Gray("ean13.png");
  const std::vector<Symbol> veltrane = Expected("code128.png");
  // Bars that read as nothing, drawn like code128.png's: zxing reads the
  // two copies around them as one symbol, so each band is checked on its
  // own.
  engine::Grayscale noise;
  noise.width = outer.width;
  noise.height = 80;  // close enough to both copies for zxing to join them
  noise.pixels.assign(static_cast<std::size_t>(noise.width) * noise.height, 255);
  // A fixed seed and a small generator in unsigned arithmetic, which wraps by definition, draw the
  // same bars on each run and platform.
  unsigned seed = 12345;
  for (int x = 40, bar = 0; x < noise.width - 40; ++bar) {
    seed = seed * 1103515245u + 12345u;
    // Bits 20 and up, modulo 3, give 0, 1 or 2, so a bar is 3, 6 or 9 pixels wide. Dark and light
    // alternate, starting with dark at x = 40, and 40 pixels stay white on the right.
    const int width = 3 * (1 + (seed >> 20) % 3);
    const bool dark = bar % 2 == 0;
    for (int y = 20; y < 60; ++y)
      for (int dx = 0; dx < width && x + dx < noise.width - 40; ++dx)
        noise.pixels[static_cast<std::size_t>(y) * noise.width + x + dx] = dark ? 0 : 255;
    x += width;
  }
  struct Case {
    const char* name;
    engine::Grayscale image;
    std::vector<Symbol> expected;
  };
  const Case cases[] = {
      {"same format between", Stacked({outer, otherCode128, outer}),
       Sorted({veltrane[0], veltrane[0], {"CODE_128", "SEVERAL-128"}})},
      {"other format between", Stacked({outer, ean, outer}),
       Sorted({veltrane[0], veltrane[0], Expected("ean13.png")[0]})},
      {"three alike", Stacked({outer, outer, outer}), Sorted({veltrane[0], veltrane[0], veltrane[0]})},
      {"unreadable bars between", Stacked({outer, noise, outer}), Sorted({veltrane[0], veltrane[0]})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Speed is left out because it scans the linear formats only near the middle of the image, and
    // the outer copies are not there.
    for (engine::Effort effort : {engine::Effort::kBalanced, engine::Effort::kReadRate}) {
      SCOPED_TRACE(static_cast<int>(effort));
      const engine::DecodeOutcome out = engine::DecodeGrayscale(c.image, Settings(effort));
      EXPECT_EQ(SymbolsOf(out), c.expected);
      // One above the other, each on its own rows.
      for (std::size_t i = 1; i < out.symbols.size(); ++i)
        EXPECT_GT(out.symbols[i].corners[0].y, out.symbols[i - 1].corners[3].y);
      // The copies of code128.png first and last, located by their own
      // bars though zxing read them as one.
      ASSERT_GE(out.symbols.size(), 2u);
      const auto& drawn = Fixtures().at("code128.png").at("symbols").at(0).at(0);
      const int left = drawn.at("left"), top = drawn.at("top");
      const int right = left + drawn.at("width").get<int>(), bottom = top + drawn.at("height").get<int>();
      // The first copy stands where the fixture has it and the last one is lower by everything
      // above it. With a copy 120 high and noise of 80 the stack is 320 high, so the shift is 320
      // - 120 = 200.
      for (const auto& [s, shift] : {std::make_pair(&out.symbols.front(), 0),
                                    std::make_pair(&out.symbols.back(), c.image.height - outer.height)}) {
        // Corner 0 is the top left and corner 2 the bottom right. Two opposite corners fix the
        // box, and 2 pixels are allowed for where a bar's edge is placed.
        EXPECT_NEAR(s->corners[0].x, left, 2);
        EXPECT_NEAR(s->corners[0].y, top + shift, 2);
        EXPECT_NEAR(s->corners[2].x, right, 2);
        EXPECT_NEAR(s->corners[2].y, bottom + shift, 2);
      }
    }
  }
}

// --- formats and counts asked for ---------------------------------------------------------

// Once every symbol found is painted over, a page with no ink left ends
// the reads; a pale symbol beside a black one is ink all the same.
TEST(EngineReadsEnd, PaleSymbolsBesideBlackOnesAreRead) {
  const auto pale = [](engine::Grayscale g, int ink) {
    // Scales the distance from white, so paper stays 255 and black becomes the ink level: with ink
    // 190 a black pixel gives 255 - 255 * 65 / 255 = 190. The image is passed by value, so the
    // caller's stays as it was.
    for (unsigned char& v : g.pixels) v = static_cast<unsigned char>(255 - (255 - v) * (255 - ink) / 255);
    return g;
  };
  struct Case {
    const char* black;
    const char* pale;
    int ink;  // the pale symbol's darkest level, on paper of 255
  };
  const Case cases[] = {
      {"qr.png", "code128.png", 190}, {"code128.png", "ean13.png", 200}, {"code128.png", "qr.png", 150},
      {"pdf417.png", "code39.png", 190},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.black) + " with a pale " + c.pale);
    // The black symbols are on top and the pale ones below. An engine that judged leftover ink
    // against the darkest pixels of the page would take the pale part for empty paper.
    const engine::Grayscale g = Stacked({Gray(c.black), pale(Gray(c.pale), c.ink)});
    std::vector<Symbol> expected = Expected(c.black);
    for (const Symbol& s : Expected(c.pale)) expected.push_back(s);
    for (engine::Effort effort : kEfforts) {
      SCOPED_TRACE(static_cast<int>(effort));
      EXPECT_EQ(SymbolsOf(engine::DecodeGrayscale(g, Settings(effort))), Sorted(expected));
    }
  }
}

TEST(EngineSettings, OnlyTheFormatsAskedForAreRead) {
  struct Case {
    const char* name;
    BarcodeFormat formats;
    std::vector<std::string> found;  // format names, sorted
  };
  // Groups and single formats combine by bitwise or. BF_NULL asks for nothing and finds nothing;
  // it does not fall back to the default set.
  const Case cases[] = {
      {"default", BF_DEFAULT, {"AZTEC", "CODE_128", "DATAMATRIX", "EAN_13", "PDF417", "QR_CODE"}},
      {"all", BF_ALL, {"AZTEC", "CODE_128", "DATAMATRIX", "EAN_13", "PDF417", "QR_CODE"}},
      {"QR only", BF_QR_CODE, {"QR_CODE"}},
      {"1D", BF_ONED, {"CODE_128", "EAN_13"}},
      {"Code 128 only", BF_CODE_128, {"CODE_128"}},
      {"EAN-13 and Aztec", BF_EAN_13 | BF_AZTEC, {"AZTEC", "EAN_13"}},
      {"Data Matrix and PDF417", BF_DATAMATRIX | BF_PDF417, {"DATAMATRIX", "PDF417"}},
      {"formats not in the image", BF_CODE_39 | BF_MAXICODE | BF_UPC_E, {}},
      {"formats without a reader", BF_POSTALCODE | BF_PHARMACODE, {}},
      {"none", BF_NULL, {}},
  };
  const engine::Grayscale g = Gray("several.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::DecodeOutcome out = engine::DecodeGrayscale(g, Settings(engine::Effort::kBalanced, c.formats));
    // Finding no symbol is a normal outcome with EC_OK, also when none of the formats asked for
    // can be read.
    EXPECT_EQ(out.errorCode, EC_OK);
    std::vector<std::string> names;
    for (const engine::Symbol& s : out.symbols) {
      names.push_back(s.formatString);
      EXPECT_NE(s.format & c.formats, 0u) << s.formatString;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.found);
  }
}

TEST(EngineSettings, TheExpectedCountStopsTheRead) {
  const engine::Grayscale g = Gray("several.png");
  const std::size_t all = Expected("several.png").size();
  // A count up to the six symbols present gives exactly that many, not a few more found along the
  // way. A larger count gives all six and is no error, and 0 asks for all.
  const std::pair<int, std::size_t> cases[] = {{0, all}, {1, 1}, {2, 2}, {5, 5}, {6, all},
                                               {50, all}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(engine::DecodeGrayscale(g, Settings(engine::Effort::kBalanced, BF_DEFAULT, c.first))
                  .symbols.size(),
              c.second);
  }
}

TEST(EngineSettings, FormatNamesAndReadableFormats) {
  // A name belongs to a single readable format. A combination, BF_NULL or a format without a
  // reader gives an empty string and not null, so the result can be printed or compared directly.
  const std::pair<BarcodeFormat, const char*> names[] = {
      {BF_QR_CODE, "QR_CODE"},       {BF_CODE_128, "CODE_128"},
      {BF_EAN_13, "EAN_13"},         {BF_DATAMATRIX, "DATAMATRIX"},
      {BF_PDF417, "PDF417"},         {BF_AZTEC, "AZTEC"},
      {BF_MICRO_QR, "MICRO_QR"},     {BF_CODE_39_EXTENDED, "CODE_39_EXTENDED"},
      {BF_NULL, ""},                 {BF_QR_CODE | BF_AZTEC, ""},
      {BF_POSTNET, ""},
  };
  for (const auto& n : names) EXPECT_STREQ(engine::FormatName(n.first), n.second) << n.first;
  const BarcodeFormat readable = engine::ReadableFormats();
  EXPECT_EQ(readable & ~BF_DEFAULT, 0u) << "every readable format is a default one";
  // Walks through the bits one by one and ends when the shift pushes the last bit out and leaves
  // 0. A format has a name exactly when it is readable, so adding one to only one of the two
  // places fails here.
  for (BarcodeFormat f = 1; f != 0; f <<= 1)
    EXPECT_EQ((readable & f) != 0, *engine::FormatName(f) != '\0') << f;
}

// --- what the engine measures -------------------------------------------------------------

TEST(EngineMeasures, SymbolsOfTheSingleFixtures) {
  const char* files[] = {"qr.png",      "qr_rotated.png", "datamatrix.png", "pdf417.png",
                         "aztec.png",   "code128.png",    "ean13.png",      "big_code128.png",
                         "qr.jpg",      "several.png",    "two_code128.png"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const auto& expected = Fixtures().at(file).at("symbols").at(0);
    const engine::DecodeOutcome out = engine::DecodeGrayscale(Gray(file), Settings(engine::Effort::kBalanced));
    ASSERT_EQ(out.symbols.size(), expected.size());
    for (const auto& e : expected) {
      const std::string text = e.at("text");
      SCOPED_TRACE(text);
      const int left = e.at("left"), top = e.at("top"), width = e.at("width"),
                height = e.at("height");
      // The symbol found where this one was drawn.
      const engine::Symbol* s = nullptr;
      // Looks for the symbol whose centre lies in the drawn box and not for its text, because
      // two_code128.png holds the same text twice.
      for (const engine::Symbol& candidate : out.symbols) {
        double cx = 0, cy = 0;
        for (const engine::Point& p : candidate.corners) {
          cx += p.x / 4.0;
          cy += p.y / 4.0;
        }
        if (cx >= left && cx <= left + width && cy >= top && cy <= top + height) s = &candidate;
      }
      // Ends the test when nothing was read at this place, since everything below uses the
      // pointer.
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->text, text);
      EXPECT_EQ(s->formatString, e.at("format").get<std::string>());
      // The number and the name of the format are separate fields of the symbol and must agree.
      EXPECT_STREQ(engine::FormatName(s->format), s->formatString.c_str());
      EXPECT_EQ(std::string(s->bytes.begin(), s->bytes.end()), text);  // plain ASCII
      EXPECT_EQ(s->moduleSize, e.at("module_size").get<int>());
      EXPECT_EQ(s->angle, e.at("angle").get<int>());
      EXPECT_GT(s->confidence, 50);
      EXPECT_LE(s->confidence, 100);
      EXPECT_FALSE(s->mirrored);
      // Every corner on the drawn symbol, give or take a pixel.
      for (const engine::Point& p : s->corners) {
        EXPECT_GE(p.x, left - 1);
        EXPECT_LE(p.x, left + width + 1);
        EXPECT_GE(p.y, top - 1);
        EXPECT_LE(p.y, top + height + 1);
      }
      if (s->format == BF_QR_CODE) {
        EXPECT_EQ(s->ecLevel, e.at("error_correction").get<std::string>());
        EXPECT_EQ(s->moduleCountX, e.at("modules").at(0).get<int>());
        // A QR code of version v has 17 + 4 * v modules a side, so 25 modules give (25 - 17) / 4 =
        // 2.
        EXPECT_EQ((s->moduleCountX - 17) / 4, e.at("version").get<int>());
      }
    }
  }
}

TEST(EngineMeasures, SymbolsComeInReadingOrder) {
  const engine::DecodeOutcome out =
      engine::DecodeGrayscale(Gray("several.png"), Settings(engine::Effort::kBalanced));
  std::vector<std::string> texts;
  for (const engine::Symbol& s : out.symbols) texts.push_back(s.text);
  std::vector<std::string> drawn;  // fixtures.json lists them row by row, left first
  for (const auto& e : Fixtures().at("several.png").at("symbols").at(0))
    drawn.push_back(e.at("text"));
  // Compares the lists as they are, without sorting, since the order is what is tested here.
  EXPECT_EQ(texts, drawn);
}

// The clusters of one image read on several threads give what one thread
// gives, in the same order, also when the expected count stops the read
// part of the way.
TEST(EngineThreads, ManyThreadsReadWhatOneReads) {
  const engine::Grayscale g = Gray("several.png");
  // 0 reads everything, while 5 of the 6 symbols stops early. With several threads a later symbol
  // may be finished before an earlier one, so the early stop is where the choice of symbols could
  // start to depend on timing.
  for (int expected : {0, 5}) {
    SCOPED_TRACE(expected);
    engine::ReadSettings one = Settings(engine::Effort::kBalanced, BF_DEFAULT, expected);
    one.deblurModes = {DM_THRESHOLD_BINARIZATION, DM_SMOOTHING};
    const engine::DecodeOutcome first = engine::DecodeGrayscale(g, one);
    ASSERT_EQ(first.symbols.size(), expected == 0 ? 6u : 5u);
    // Two threads and then 16, more than there are symbols, so that some threads may find no work.
    for (int threads : {2, 16}) {
      engine::ReadSettings many = one;
      many.threads = threads;
      const engine::DecodeOutcome out = engine::DecodeGrayscale(g, many);
      ASSERT_EQ(out.symbols.size(), first.symbols.size());
      for (std::size_t i = 0; i < out.symbols.size(); ++i) {
        // Compared position by position and down to the corners, because a sorted comparison would
        // hide a changed order.
        EXPECT_EQ(out.symbols[i].text, first.symbols[i].text);
        for (int c = 0; c < 4; ++c) {
          EXPECT_EQ(out.symbols[i].corners[c].x, first.symbols[i].corners[c].x);
          EXPECT_EQ(out.symbols[i].corners[c].y, first.symbols[i].corners[c].y);
        }
      }
    }
  }
}

// Helper threads are started once and shared by every capture.
TEST(EngineThreads, CapturesAtOnceShareTheHelpers) {
  const engine::Grayscale g = Gray("several.png");
  engine::ReadSettings settings = Settings(engine::Effort::kBalanced);
  settings.deblurModes = {DM_THRESHOLD_BINARIZATION, DM_SMOOTHING};
  settings.threads = 4;
  const std::vector<Symbol> expected = SymbolsOf(engine::DecodeGrayscale(g, settings));
  ASSERT_EQ(expected.size(), 6u);
  // Each thread writes to its own element and the outer vector keeps its size, so no lock is
  // needed. The threads must be joined before the elements are read.
  std::vector<std::vector<Symbol>> read(6);
  std::vector<std::thread> captures;
  for (std::size_t t = 0; t < read.size(); ++t)
    captures.emplace_back([&, t] {
      // Three rounds make the captures overlap longer. The slot keeps the last round's symbols,
      // and those are compared.
      for (int round = 0; round < 3; ++round) read[t] = SymbolsOf(engine::DecodeGrayscale(g, settings));
    });
  for (std::thread& t : captures) t.join();
  for (const std::vector<Symbol>& r : read) EXPECT_EQ(r, expected);
}

// A child made by fork has none of its parent's helper threads: it reads
// alone or with helpers of its own.
TEST(EngineThreads, AForkedChildReadsWithHelpers) {
  const engine::Grayscale g = Gray("several.png");
  engine::ReadSettings settings = Settings(engine::Effort::kBalanced);
  settings.threads = 4;
  // Has to run before the fork: it makes the parent use helper threads, so that the child starts
  // with whatever memory they left but without the threads themselves.
  ASSERT_EQ(engine::DecodeGrayscale(g, settings).symbols.size(), 6u);  // the parent's helpers
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // If the child waited for threads it does not have, the signal would end it after 30 seconds.
    // The parent's waitpid would otherwise block for good.
    alarm(30);  // a child that hangs ends
    // _exit skips the exit handlers and the flushing of buffers copied from the parent, and keeps
    // the child from going on with the rest of the tests. The exit code is the only result passed
    // back.
    _exit(engine::DecodeGrayscale(g, settings).symbols.size() == 6u ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by the alarm did not exit normally, so this separates a hang from a wrong number
  // of symbols, which gives exit code 1 below.
  ASSERT_TRUE(WIFEXITED(status)) << "the child did not end by itself";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(EngineMeasures, AnglesOfTheQuarterTurns) {
  // The QR fixture turned by whole quarter turns, clockwise.
  engine::Grayscale g = Gray("qr.png");
  ASSERT_GT(g.width, 0);
  // The picture is turned once more at the end of each round, so round n sees n quarter turns, and
  // the angle must be 90 * n clockwise: 0, 90, 180, 270.
  for (int turns = 0; turns < 4; ++turns) {
    SCOPED_TRACE(turns);
    const engine::DecodeOutcome out = engine::DecodeGrayscale(g, Settings(engine::Effort::kBalanced));
    ASSERT_EQ(out.symbols.size(), 1u);
    EXPECT_EQ(out.symbols[0].angle, 90 * turns);
    g = engine_support::Turned(g, 1);
  }
}

namespace {

// Where a point of an image of width w and height h goes (pixel edges:
// pixel (x, y) spans x to x + 1).
using PointMap = std::function<engine::Point(engine::Point p, int w, int h)>;

// A copy of an image turned or mirrored by `at`. An upright linear symbol
// of the image has the angle `angle` in the copy. A mirror turns the
// symbol's corners anticlockwise, and a row of bars mirrored reads as the
// row turned upside down: its first corner is then where the bottom-left
// one went, and the others follow backwards.
struct Move {
  const char* name;
  // Set for quarter turns, where the copy is as wide as the original is high.
  bool swapsSides;
  int angle;
  PointMap at;
  bool mirrors;
};

engine::Grayscale Moved(const engine::Grayscale& g, const Move& move) {
  engine::Grayscale out;
  out.width = move.swapsSides ? g.height : g.width;
  out.height = move.swapsSides ? g.width : g.height;
  out.pixels.resize(g.pixels.size());
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      // The pixel lands where its two opposite corners do.
      const engine::Point a = move.at({x, y}, g.width, g.height);
      // The map works on edges, so mapping just one corner would be off by one after a turn.
      // Clockwise with height 10, pixel (2, 3) has its corners go to (7, 2) and (6, 3); the
      // smaller values give the target pixel (6, 2).
      const engine::Point b = move.at({x + 1, y + 1}, g.width, g.height);
      out.pixels[static_cast<std::size_t>(std::min(a.y, b.y)) * out.width + std::min(a.x, b.x)] =
          g.pixels[static_cast<std::size_t>(y) * g.width + x];
    }
  return out;
}

}  // namespace

TEST(EngineMeasures, LinearSymbolsAreLocatedByTheirBarsInTheirReadingDirection) {
  const PointMap same = [](engine::Point p, int, int) { return p; };
  // The bottom left corner (0, h) goes to (0, 0), the top left of the copy, as a clockwise turn
  // requires. The anticlockwise map sends the top right corner (w, 0) there.
  const PointMap clockwise = [](engine::Point p, int, int h) { return engine::Point{h - p.y, p.x}; };
  const PointMap upsideDown = [](engine::Point p, int w, int h) { return engine::Point{w - p.x, h - p.y}; };
  const PointMap anticlockwise = [](engine::Point p, int w, int) { return engine::Point{p.y, w - p.x}; };
  const PointMap mirror = [](engine::Point p, int w, int) { return engine::Point{w - p.x, p.y}; };
  // The mirrored copy expects 180 degrees, since its bars read from right to left, just as in an
  // upside-down symbol.
  const Move moves[] = {
      {"upright", false, 0, same, false},
      {"a quarter turn clockwise", true, 90, clockwise, false},
      {"upside down", false, 180, upsideDown, false},
      {"a quarter turn anticlockwise", true, 270, anticlockwise, false},
      {"mirrored", false, 180, mirror, true},
  };
  const char* files[] = {"code128.png", "ean13.png", "two_code128.png", "big_code128.png",
                         "several.png"};
  for (const char* file : files) {
    const engine::Grayscale image = Gray(file);
    ASSERT_GT(image.width, 0) << file;
    for (const Move& move : moves) {
      SCOPED_TRACE(std::string(file) + ", " + move.name);
      const engine::Grayscale g = Moved(image, move);
      for (engine::Effort effort : {engine::Effort::kBalanced, engine::Effort::kReadRate}) {
        SCOPED_TRACE(static_cast<int>(effort));
        const engine::DecodeOutcome out = engine::DecodeGrayscale(g, Settings(effort));
        for (const auto& e : Fixtures().at(file).at("symbols").at(0)) {
          // Linear symbols are one module high in the fixture's list, which is how they are told
          // from the matrix symbols in several.png.
          if (e.at("modules").at(1).get<int>() != 1) continue;  // a matrix symbol
          const int left = e.at("left"), top = e.at("top");
          const int right = left + e.at("width").get<int>(), bottom = top + e.at("height").get<int>();
          // The drawn corners, top-left first and clockwise, where the move
          // took them, in the order of the symbol read in the copy.
          const engine::Point upright[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
          engine::Point drawn[4];
          // For a mirror the corners are taken from index 3 down to 0: bottom left, bottom right,
          // top right, top left. That is again clockwise in the copy and starts where the first
          // bar is read.
          for (int i = 0; i < 4; ++i)
            drawn[i] = move.at(upright[move.mirrors ? 3 - i : i], image.width, image.height);
          const engine::Symbol* s = nullptr;
          // The text alone does not identify the symbol in two_code128.png, so its first corner
          // must also lie within 20 pixels, counted along x plus y. A symbol found in the right
          // place but with its corners in another order is not accepted either.
          for (const engine::Symbol& candidate : out.symbols)
            if (candidate.text == e.at("text") &&
                std::abs(candidate.corners[0].x - drawn[0].x) + std::abs(candidate.corners[0].y - drawn[0].y) < 20)
              s = &candidate;
          ASSERT_NE(s, nullptr) << e.at("text") << " with its first corner near " << drawn[0].x << ","
                                << drawn[0].y;
          for (int i = 0; i < 4; ++i) {
            // All four corners are compared in order, so a box in the right place with the wrong
            // reading direction fails.
            EXPECT_NEAR(s->corners[i].x, drawn[i].x, 2) << "corner " << i;
            EXPECT_NEAR(s->corners[i].y, drawn[i].y, 2) << "corner " << i;
          }
          EXPECT_EQ(s->angle, move.angle);
          // Turning or mirroring does not scale, so the module size is the one drawn.
          EXPECT_EQ(s->moduleSize, e.at("module_size").get<int>());
        }
      }
    }
  }
}
