// Reading image files and encoded images, which come from users: the
// maintained decoders that are made for untrusted data, each reading from
// memory with every size checked before pixels are allocated: libpng for
// PNG, libjpeg-turbo for JPEG, giflib for GIF and libtiff for TIFF; BMP,
// which has no such library, is read here with every offset checked.
#include "image_io.h"

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <algorithm>

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "../barcode/engine.h"
#include "files.h"
#include "veltrane/core_enums.h"

namespace veltrane {
namespace orv {
namespace internal {

namespace {

using basic_structures::CImageData;

// Larger pages are refused before their pixels are allocated.
constexpr unsigned long long kMaxPixels = 1ULL << 28;

// The length is compared first, so memcmp stays inside the buffer. It takes an explicit n because
// some signatures contain zero bytes, which would end a C string early.
bool StartsWith(const unsigned char* data, std::size_t size, const char* magic, std::size_t n) {
  return size >= n && std::memcmp(data, magic, n) == 0;
}

enum class Kind { kUnknown, kPng, kJpeg, kBmp, kGif, kTiff };

// The kind comes from the leading bytes alone; a file name or extension plays no part. A match
// only picks the decoder, which still has to accept the rest. BigTIFF carries a different magic
// number and so comes out as kUnknown.
Kind KindOf(const unsigned char* data, std::size_t size) {
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return Kind::kPng;
  if (StartsWith(data, size, "\xff\xd8\xff", 3)) return Kind::kJpeg;
  if (StartsWith(data, size, "BM", 2)) return Kind::kBmp;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return Kind::kGif;
  if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) return Kind::kTiff;
  return Kind::kUnknown;
}

// Blends a sample with a white background, rounding to nearest through the added 127. At a = 255
// the sample comes back unchanged, and at a = 0 the result is 255. With v = 100 and a = 128 the
// sum is 12800 + 32385 + 127 = 45312, which gives 177.
inline unsigned char OverWhite(unsigned v, unsigned a) {
  return static_cast<unsigned char>((v * a + 255 * (255 - a) + 127) / 255);
}

// An image of packed rows from interleaved 8-bit samples: 1 or 2 channels
// (gray, alpha) give IPF_GRAYSCALED, 3 or 4 (RGB, alpha) IPF_RGB_888.
std::unique_ptr<CImageData> FromSamples(const unsigned char* samples, int width, int height,
                                        int channels) {
  const bool gray = channels <= 2;
  const int outChannels = gray ? 1 : 3;
  // The product is taken in size_t, since width * height * channels can pass the range of int even
  // for accepted sizes.
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  std::vector<unsigned char> out(pixels * outChannels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const unsigned char* p = samples + i * channels;
    const bool alpha = channels == 2 || channels == 4;
    // Alpha is the last sample of a pixel; images without one count as opaque, which makes the
    // blend below a plain copy.
    const unsigned a = alpha ? p[channels - 1] : 255;
    for (int c = 0; c < outChannels; ++c) out[i * outChannels + c] = OverWhite(p[c], a);
  }
  return std::make_unique<CImageData>(out.size(), out.data(), width, height, width * outChannels,
                                      gray ? IPF_GRAYSCALED : IPF_RGB_888);
}

// A failure of one page inside an otherwise usable result, unlike Failed, which reports the whole
// input as unreadable and returns no pages.
Page FailedPage(int code, std::string text) {
  Page page;
  page.errorCode = code;
  page.errorText = std::move(text);
  return page;
}

Pages Failed(int code, std::string text) {
  Pages pages;
  pages.errorCode = code;
  pages.errorText = std::move(text);
  return pages;
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kPng:
      return "PNG";
    case Kind::kJpeg:
      return "JPEG";
    case Kind::kBmp:
      return "BMP";
    case Kind::kGif:
      return "GIF";
    case Kind::kTiff:
      return "TIFF";
    default:
      return "image";
  }
}

std::string TooLarge(Kind kind, unsigned long long width, unsigned long long height) {
  return std::string("The ") + KindName(kind) + " image is too large to read (" + std::to_string(width) +
         " x " + std::to_string(height) + ").";
}

// Both sides are held to INT_MAX before they are multiplied, so the product stays below 2^62 and
// cannot wrap. The int casts made after this check rely on it too. 16384 x 16384 is exactly 2^28
// and passes; one more column fails. A zero side also fails, so callers that word that case
// differently must test for it themselves.
bool Fits(unsigned long long width, unsigned long long height) {
  return width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX && width * height <= kMaxPixels;
}

// Wraps the result of the formats that are read as a single picture: PNG, JPEG and BMP.
Pages OnePage(std::unique_ptr<CImageData> image) {
  Pages pages;
  pages.totalPages = 1;
  Page page;
  page.image = std::move(image);
  pages.pages.push_back(std::move(page));
  return pages;
}

Pages Undecodable(Kind kind, const std::string& reason) {
  return Failed(EC_IMAGE_READ_FAILED,
                std::string("The ") + KindName(kind) + " data could not be decoded (" + reason + ").");
}

// --- PNG: libpng's simplified reader --------------------------------------------

Pages DecodePng(const unsigned char* data, std::size_t size) {
  png_image image;
  // libpng's simplified reader needs a zeroed structure with the version set before the first
  // call. The begin call parses just the header, so the size can be judged before any pixels are
  // allocated.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    const std::string reason = image.message;
    png_image_free(&image);
    return Undecodable(Kind::kPng, reason);
  }
  if (!Fits(image.width, image.height)) {
    png_image_free(&image);
    return Failed(EC_IMAGE_READ_FAILED, TooLarge(Kind::kPng, image.width, image.height));
  }
  const bool color = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  // Setting the format between begin and finish makes libpng convert whatever the file holds, such
  // as palettes or 16-bit samples, to 8 bits a channel. Alpha is always requested, so that
  // FromSamples does the blending over white; gray files stay at two channels and end as
  // grayscale.
  image.format = color ? PNG_FORMAT_RGBA : PNG_FORMAT_GA;
  std::vector<unsigned char> samples;
  // png_image is a C structure without a destructor, so its read state has to be freed by hand
  // before the exception goes on to DecodeImageBytes.
  try {
    samples.resize(PNG_IMAGE_SIZE(image));
  } catch (...) {
    png_image_free(&image);
    throw;
  }
  // A row stride of 0 means tightly packed rows, the layout FromSamples expects. No background
  // colour is passed, because the alpha channel is kept.
  if (!png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr)) {
    const std::string reason = image.message;
    png_image_free(&image);
    return Undecodable(Kind::kPng, reason);
  }
  png_image_free(&image);
  return OnePage(FromSamples(samples.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                             color ? 4 : 2));
}

// --- JPEG: libjpeg-turbo ----------------------------------------------------------

struct TurboHandle {
  // Created with the object and destroyed on each way out of DecodeJpeg, including a thrown
  // bad_alloc. Creation can fail, so the handle has to be tested before use.
  tjhandle handle = tjInitDecompress();
  ~TurboHandle() {
    if (handle != nullptr) tjDestroy(handle);
  }
};

Pages DecodeJpeg(const unsigned char* data, std::size_t size) {
  TurboHandle tj;
  if (tj.handle == nullptr) return Failed(EC_NO_MEMORY, "Not enough memory to read the JPEG data.");
  // The cast loses nothing even where unsigned long has 32 bits, since DecodeImageBytes refuses
  // sizes above INT_MAX.
  const unsigned long length = static_cast<unsigned long>(size);
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.handle, data, length, &width, &height, &subsampling, &colorspace) != 0)
    return Undecodable(Kind::kJpeg, tjGetErrorStr2(tj.handle));
  // Negative sizes are clamped to 0 before the unsigned cast; otherwise they would turn into huge
  // numbers. Fits then refuses the 0.
  if (!Fits(static_cast<unsigned>(std::max(width, 0)), static_cast<unsigned>(std::max(height, 0))))
    return Failed(EC_IMAGE_READ_FAILED, TooLarge(Kind::kJpeg, static_cast<unsigned>(std::max(width, 0)),
                                                 static_cast<unsigned>(std::max(height, 0))));
  // A grayscale stream is decoded to one channel and stays grayscale; any other colour space is
  // requested as RGB.
  const bool gray = colorspace == TJCS_GRAY;
  const int channels = gray ? 1 : 3;
  std::vector<unsigned char> samples(static_cast<std::size_t>(width) * height * channels);
  // A warning (a truncated or damaged stream, which the library would fill
  // in with gray) stops the read; progressive scans are limited, so that a
  // crafted file cannot keep it busy.
  if (tjDecompress2(tj.handle, data, length, samples.data(), width, 0, height, gray ? TJPF_GRAY : TJPF_RGB,
                    TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
    return Undecodable(Kind::kJpeg, tjGetErrorStr2(tj.handle));
  return OnePage(FromSamples(samples.data(), width, height, channels));
}

// --- BMP: uncompressed and bit-field bitmaps, read here -----------------------------

// Little-endian fields of a buffer whose size was checked by the caller.
unsigned Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
// Each byte is widened before shifting, because p[3] << 24 on a promoted int could reach the sign
// bit.
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A channel of a bit-field pixel, scaled to 8 bits; 255 for an empty mask.
unsigned FieldValue(uint32_t pixel, uint32_t mask, unsigned empty) {
  // This return also protects the loop below, which would find no set bit in an empty mask and
  // shift past the width of the type.
  if (mask == 0) return empty;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  // The width of the mask sets the scale. For mask 0x03E0 the shift is 5 and the width 5, so top
  // is 31; pixel 0x0200 gives value 16 and (16 * 255 + 15) / 31 = 132, while the full value 31
  // gives 255.
  int bits = 0;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1) != 0) ++bits;
  const uint32_t value = (pixel & mask) >> shift;
  // A full 32-bit mask is handled apart, since shifting a 32-bit value by 32 is undefined.
  const uint32_t top = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  return static_cast<unsigned>((static_cast<unsigned long long>(value) * 255 + top / 2) / top);
}

// Works in a fixed order: headers, size, colour masks, palette, extent of the pixel data, then the
// pixels. Each step checks the bytes it is about to read or relies on an earlier check, so the
// order matters. Rows are turned into top-down RGB or RGBA samples for FromSamples.
Pages DecodeBmp(const unsigned char* data, std::size_t size) {
  auto bad = [](const std::string& reason) { return Undecodable(Kind::kBmp, reason); };
  // 14 bytes of file header plus 12 for the smallest bitmap header; the fixed-offset reads below
  // depend on it.
  if (size < 14 + 12) return bad("the headers are cut short");
  const uint32_t pixelOffset = Le32(data + 10);
  const uint32_t headerSize = Le32(data + 14);
  // Compared by subtraction, so a huge headerSize cannot wrap a sum. The subtraction itself is
  // fine because size is at least 26 here.
  if (headerSize < 12 || headerSize > size - 14) return bad("the bitmap header is cut short");
  const unsigned char* h = data + 14;
  long long width = 0, height = 0;
  unsigned planes = 0, bits = 0;
  uint32_t compression = 0, colors = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  if (headerSize == 12) {  // the oldest header: 16-bit sizes
    width = Le16(h + 4);
    height = Le16(h + 6);
    planes = Le16(h + 8);
    bits = Le16(h + 10);
  } else {
    if (headerSize < 40) return bad("the bitmap header is cut short");
    // The sizes are signed in this header: a negative height marks rows stored from the top down.
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    planes = Le16(h + 12);
    bits = Le16(h + 14);
    compression = Le32(h + 16);
    colors = Le32(h + 32);
    // Longer headers carry the masks inside themselves, from byte 40 on, with alpha following at
    // 52. A 40-byte header has them after it, and they are read further below.
    if (headerSize >= 52)
      for (int i = 0; i < 3; ++i) masks[i] = Le32(h + 40 + 4 * i);
    if (headerSize >= 56) masks[3] = Le32(h + 52);
  }
  const bool topDown = height < 0;
  // The value is held in 64 bits, so even the smallest 32-bit height can be negated.
  if (topDown) height = -height;
  if (planes != 1) return bad("the bitmap has " + std::to_string(planes) + " planes");
  // A width of 0 or less is clamped to 0 and fails Fits like an oversized one; the inner condition
  // then picks the message that suits the cause.
  if (!Fits(static_cast<unsigned long long>(std::max(0LL, width)), static_cast<unsigned long long>(height)))
    return width <= 0 || height == 0 ? bad("the bitmap is " + std::to_string(width) + " x " +
                                           std::to_string(height) + " pixels")
                                     : Failed(EC_IMAGE_READ_FAILED, TooLarge(Kind::kBmp, width, height));
  // BI_RGB, or BI_BITFIELDS with the masks after a 40-byte header (or in it).
  constexpr uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
  // Tracks the first byte after headers and masks. The pixel offset is later required to lie at or
  // beyond it, so pixels cannot overlap them.
  std::size_t maskEnd = 14 + headerSize;
  if (compression == kBitFields || compression == kAlphaBitFields) {
    if (bits != 16 && bits != 32) return bad("bit fields in a bitmap of " + std::to_string(bits) + " bits");
    if (headerSize == 40) {
      const int count = compression == kAlphaBitFields ? 4 : 3;
      if (size < maskEnd + 4u * count) return bad("the colour masks are cut short");
      for (int i = 0; i < count; ++i) masks[i] = Le32(data + maskEnd + 4 * i);
      maskEnd += 4u * count;
    }
  } else if (compression != kRgb) {
    return bad("compression " + std::to_string(compression) + " is not supported");
  } else if (bits == 16) {
    // Without bit fields a 16-bit pixel is 5-5-5, with the top bit unused.
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
  } else if (bits == 32) {
    // The top byte of an uncompressed 32-bit pixel is ignored rather than taken as alpha: with
    // masks[3] at 0 the image is opaque.
    masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF, masks[3] = 0;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return bad(std::to_string(bits) + " bits a pixel");
  // The palette: entries of 3 bytes after the oldest header, else 4.
  std::vector<unsigned char> palette;  // R, G, B for each entry
  if (bits <= 8) {
    const std::size_t entry = headerSize == 12 ? 3 : 4;
    const std::size_t most = std::size_t(1) << bits;
    // A colour count of 0 means the full table for the bit depth, and a count above that is cut
    // down to it.
    std::size_t count = colors == 0 || colors > most ? most : colors;
    const std::size_t start = 14 + headerSize;
    // The palette ends where the pixels begin.
    const std::size_t end = std::min<std::size_t>(std::max<std::size_t>(pixelOffset, start), size);
    // The count shrinks to the entries that have room. With an 8-bit image, a 40-byte header and
    // pixels at 118, the table runs from 54 to 118 and holds 64 / 4 = 16 entries, even if the
    // header implies 256.
    count = start < end ? std::min(count, (end - start) / entry) : 0;
    if (count == 0) return bad("the bitmap has no palette");
    palette.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char* e = data + start + i * entry;
      // Entries are stored blue, green, red, and are turned round here; a fourth byte, where there
      // is one, is skipped.
      palette[3 * i] = e[2];
      palette[3 * i + 1] = e[1];
      palette[3 * i + 2] = e[0];
    }
  }
  // Rows are padded to a multiple of 4 bytes. A 24-bit row of 5 pixels has 120 bits, so (120 + 31)
  // / 32 = 4 words, or 16 bytes for 15 bytes of data.
  const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  // Dividing the available bytes by the row size avoids a product that might overflow. rowBytes is
  // at least 4, since width and bits are both positive by now. After this check the pixel loop
  // needs no bounds tests on its rows.
  if (pixelOffset < maskEnd || pixelOffset > size ||
      (size - pixelOffset) / rowBytes < static_cast<std::size_t>(height))
    return bad("the pixels are cut short");
  const bool alpha = masks[3] != 0;
  const int channels = alpha ? 4 : 3;
  std::vector<unsigned char> samples(static_cast<std::size_t>(width) * height * channels);
  for (long long y = 0; y < height; ++y) {
    // Bottom-up files store the last row first: with a height of 3, output row 0 comes from stored
    // row 2.
    const unsigned char* row = data + pixelOffset + rowBytes * static_cast<std::size_t>(topDown ? y : height - 1 - y);
    unsigned char* out = &samples[static_cast<std::size_t>(y) * width * channels];
    for (long long x = 0; x < width; ++x, out += channels) {
      if (bits <= 8) {
        // Pixels are packed from the high bits down. At 4 bits, x = 3 starts at bit 12, which is
        // byte 1 with a shift of 8 - 4 - 4 = 0, so the low half is taken. At 1 bit, x = 10 is byte
        // 1 shifted by 5.
        const unsigned index =
            (row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1u << bits) - 1);
        const std::size_t i = std::min<std::size_t>(index, palette.size() / 3 - 1);  // beyond: the last
        out[0] = palette[3 * i];
        out[1] = palette[3 * i + 1];
        out[2] = palette[3 * i + 2];
      } else if (bits == 24) {
        out[0] = row[3 * x + 2];
        out[1] = row[3 * x + 1];
        out[2] = row[3 * x];
      } else {
        // The missing-mask value of 255 passed below means that a colour channel without a mask
        // comes out at full strength.
        const uint32_t pixel = bits == 16 ? Le16(row + 2 * x) : Le32(row + 4 * x);
        for (int c = 0; c < channels; ++c)
          out[c] = static_cast<unsigned char>(FieldValue(pixel, masks[c], 255));
      }
    }
  }
  return OnePage(FromSamples(samples.data(), static_cast<int>(width), static_cast<int>(height), channels));
}

// --- GIF: giflib, record by record ---------------------------------------------------

struct GifSource {
  const unsigned char* data;
  std::size_t size;
  std::size_t position;
};

// At the end of the data it returns fewer bytes than asked for, down to 0; giflib takes a short
// read as a failure, so truncated input surfaces as an error from the call in progress.
int GifRead(GifFileType* gif, GifByteType* buffer, int n) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  if (n <= 0) return 0;
  const std::size_t count = std::min(static_cast<std::size_t>(n), source->size - source->position);
  std::memcpy(buffer, source->data + source->position, count);
  source->position += count;
  return static_cast<int>(count);
}

// giflib returns null for codes it has no text for, and a null pointer must not be turned into a
// std::string.
std::string GifReason(int error) {
  const char* text = GifErrorString(error);
  return text != nullptr ? text : "giflib error " + std::to_string(error);
}

// Closes the decoder on each of DecodeGif's many returns and when an allocation throws.
struct GifHandle {
  GifFileType* gif = nullptr;
  ~GifHandle() {
    if (gif != nullptr) DGifCloseFile(gif, nullptr);
  }
};

// Frames are laid one over the other on the logical screen, as a viewer
// shows them: transparent pixels keep what is below, and each frame's
// disposal (restore to background, or to the previous picture) applies
// before the next. Each page is the screen once its frame is drawn. Any
// damage fails the whole file.
Pages DecodeGif(const unsigned char* data, std::size_t size, bool allPages) {
  GifSource source{data, size, 0};
  int error = 0;
  GifHandle file;
  // source is declared before file, so it is still alive when the handle closes the decoder.
  file.gif = DGifOpen(&source, GifRead, &error);
  if (file.gif == nullptr) return Undecodable(Kind::kGif, GifReason(error));
  GifFileType* gif = file.gif;
  // The error code is read when the lambda is called, right after the giflib call that failed.
  auto failed = [&]() { return Undecodable(Kind::kGif, GifReason(gif->Error)); };
  const long long width = gif->SWidth, height = gif->SHeight;
  if (!Fits(static_cast<unsigned long long>(std::max(0LL, width)), static_cast<unsigned long long>(std::max(0LL, height))))
    return width <= 0 || height <= 0 ? Undecodable(Kind::kGif, "the screen is " + std::to_string(width) + " x " +
                                                                    std::to_string(height) + " pixels")
                                     : Failed(EC_IMAGE_READ_FAILED, TooLarge(Kind::kGif, width, height));
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  std::vector<unsigned char> screen(pixels * 4, 0);  // RGBA, transparent to start with
  std::vector<unsigned char> saved;
  // Describes how the next image is to be drawn. It starts neutral, is filled by a graphics
  // control extension, and is put back to neutral after each drawn frame.
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  Pages pages;
  int frames = 0;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  std::vector<GifPixelType> raster;
  do {
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return failed();
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return failed();
      // block[0] is the length of the sub-block and its contents start one byte later; shorter
      // ones are ignored, leaving control as it was.
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
        DGifExtensionToGCB(block[0], block + 1, &control);
      // The remaining sub-blocks have to be read up to the null that ends them, or the next record
      // type would be taken from the middle of the extension.
      while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return failed();
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return failed();
      const GifImageDesc& desc = gif->Image;
      ++frames;
      // With one page wanted, later frames still count towards totalPages. Their compressed blocks
      // are skipped without being decompressed, but must be consumed so that the next record can
      // be found. Damage in them still fails the file.
      if (!allPages && frames > 1) {  // counted, not drawn
        int codeSize = 0;
        GifByteType* block = nullptr;
        if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return failed();
        while (block != nullptr)
          if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return failed();
        continue;
      }
      const long long fw = desc.Width, fh = desc.Height;
      // A frame has its own size, independent of the screen checked above, so it gets its own
      // limit before raster is allocated.
      if (fw <= 0 || fh <= 0 || fw * fh > static_cast<long long>(kMaxPixels))
        return Undecodable(Kind::kGif, "frame " + std::to_string(frames - 1) + " is " + std::to_string(fw) +
                                           " x " + std::to_string(fh) + " pixels");
      // A frame's own colour table takes precedence over the file's shared one; with neither, its
      // indices have no meaning and the file fails.
      const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
      if (colors == nullptr || colors->Colors == nullptr || colors->ColorCount <= 0)
        return Undecodable(Kind::kGif, "frame " + std::to_string(frames - 1) + " has no colour table");
      raster.assign(static_cast<std::size_t>(fw * fh), 0);
      if (desc.Interlace) {
        // Interlaced rows arrive in four passes and are put straight into their final places. For
        // 10 rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. Each row is still read
        // exactly once.
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
          for (long long y = start[pass]; y < fh; y += step[pass])
            if (DGifGetLine(gif, &raster[static_cast<std::size_t>(y * fw)], static_cast<int>(fw)) == GIF_ERROR)
              return failed();
      } else {
        for (long long y = 0; y < fh; ++y)
          if (DGifGetLine(gif, &raster[static_cast<std::size_t>(y * fw)], static_cast<int>(fw)) == GIF_ERROR)
            return failed();
      }
      // The copy has to be made before drawing, as it is what the screen returns to once this
      // frame's page has been taken.
      if (control.DisposalMode == DISPOSE_PREVIOUS) saved = screen;
      for (long long y = 0; y < fh; ++y) {
        const long long sy = desc.Top + y;
        // Frames may reach beyond the screen; the parts outside are dropped here and in the column
        // test, which keeps the index into screen in range.
        if (sy < 0 || sy >= height) continue;
        for (long long x = 0; x < fw; ++x) {
          const long long sx = desc.Left + x;
          if (sx < 0 || sx >= width) continue;
          const int index = raster[static_cast<std::size_t>(y * fw + x)];
          // A transparent index leaves the pixel below in place, and so does an index beyond the
          // colour table. NO_TRANSPARENT_COLOR is negative, so without transparency the first test
          // matches no index.
          if (index == control.TransparentColor || index >= colors->ColorCount) continue;
          unsigned char* p = &screen[static_cast<std::size_t>(sy * width + sx) * 4];
          p[0] = colors->Colors[index].Red;
          p[1] = colors->Colors[index].Green;
          p[2] = colors->Colors[index].Blue;
          p[3] = 255;
        }
      }
      Page page;
      // The page is made from the whole screen, not just the frame, and before disposal, so it
      // shows this frame over what remained of the earlier ones. Pixels still transparent become
      // white.
      page.image = FromSamples(screen.data(), static_cast<int>(width), static_cast<int>(height), 4);
      pages.pages.push_back(std::move(page));
      // Restoring to background clears the frame's area to transparent rather than to the file's
      // background colour, so it appears white in later pages unless drawn over. The loop bounds
      // repeat the clipping to the screen.
      if (control.DisposalMode == DISPOSE_BACKGROUND) {
        for (long long y = std::max(0LL, static_cast<long long>(desc.Top)); y < std::min(height, desc.Top + fh); ++y)
          for (long long x = std::max(0LL, static_cast<long long>(desc.Left)); x < std::min(width, desc.Left + fw); ++x)
            std::memset(&screen[static_cast<std::size_t>(y * width + x) * 4], 0, 4);
      } else if (control.DisposalMode == DISPOSE_PREVIOUS && !saved.empty()) {
        // Swapping avoids another copy; saved is left with the discarded picture and is
        // overwritten before it is used again.
        screen.swap(saved);
      }
      // A control block applies to one image only. Without this reset a frame lacking its own
      // would inherit the transparency and disposal of the one before.
      control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    }
  } while (type != TERMINATE_RECORD_TYPE);
  if (frames == 0) return Undecodable(Kind::kGif, "no frames");
  pages.totalPages = frames;
  return pages;
}

// --- libtiff, from memory ------------------------------------------------------

struct MemoryFile {
  const unsigned char* data;
  toff_t size;
  toff_t position;
  std::string error;  // the first error libtiff reported
};

// The position is checked against the size before they are subtracted, because toff_t is unsigned.
// A request past the end gives a short count, or 0.
tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t n) {
  auto* f = static_cast<MemoryFile*>(handle);
  if (n <= 0 || f->position >= f->size) return 0;
  const toff_t left = f->size - f->position;
  const toff_t count = static_cast<toff_t>(n) < left ? static_cast<toff_t>(n) : left;
  std::memcpy(buffer, f->data + f->position, static_cast<std::size_t>(count));
  f->position += count;
  return static_cast<tmsize_t>(count);
}

// The data is opened for reading, so this only fills the required slot and reports that nothing
// was written.
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }

// Any whence other than SEEK_CUR and SEEK_END counts from the start. A refused seek leaves the
// position as it was.
toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = f->position;
  if (whence == SEEK_END) base = f->size;
  // toff_t is unsigned: a negative offset arrives as its two's complement.
  const toff_t target = base + offset;
  // One comparison covers both directions. From position 100 an offset of -20 wraps round to 80
  // and is accepted, while -120 wraps to a huge value and is refused. Seeking exactly to the end
  // is allowed.
  if (target > f->size) return static_cast<toff_t>(-1);
  f->position = target;
  return target;
}

// There is nothing to close: the bytes belong to the caller of DecodeTiff.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
// Returning 0 tells libtiff that no mapping is available.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// Only the first message since the last clear is kept, with its text cut to 511 characters.
// Callers therefore clear file.error before a step whose failure they want to explain.
int TiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* f = static_cast<MemoryFile*>(user);
  if (f != nullptr && f->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    f->error = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
  }
  return 1;  // handled: nothing goes to the process-wide handler
}

// Warnings are dropped and do not make a page fail.
int TiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff can fail without reporting anything, so each caller supplies its own wording for that
// case.
std::string TiffReason(const MemoryFile& f, const char* fallback) {
  return f.error.empty() ? fallback : f.error;
}

// Returns a failed page instead of failing the file, so that one damaged page does not cost the
// others. The TIFF is left positioned on this directory.
Page DecodeTiffPage(TIFF* tiff, MemoryFile& file, int index) {
  // Otherwise a message left by an earlier page would be given as the reason for this one.
  file.error.clear();
  if (!TIFFSetDirectory(tiff, static_cast<tdir_t>(index)))
    return FailedPage(EC_TIFF_READ_FAILED, "TIFF page " + std::to_string(index) +
                                               " could not be read: " +
                                               TiffReason(file, "no such directory") + ".");
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
  // The results are not checked: a missing tag leaves the value set above. A missing width or
  // height thus stays 0 and is refused below.
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX ||
      static_cast<unsigned long long>(width) * height > kMaxPixels)
    return FailedPage(EC_TIFF_READ_FAILED, "TIFF page " + std::to_string(index) +
                                               " has an unusable size (" + std::to_string(width) +
                                               " x " + std::to_string(height) + ").");
  std::vector<uint32_t> raster;
  // Running out of memory here fails just this page. The later allocations are not caught in this
  // function: they go through DecodeTiff to DecodeImageBytes and fail the whole input.
  try {
    raster.resize(static_cast<std::size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return FailedPage(EC_NO_MEMORY, "Not enough memory for TIFF page " + std::to_string(index) + ".");
  }
  // libtiff converts any supported layout to packed 32-bit pixels, with the top row first as
  // FromSamples needs. The final 0 asks it to carry on after a decoding error, so a page with some
  // damaged data may still be returned as read.
  if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
    return FailedPage(EC_TIFF_READ_FAILED, "TIFF page " + std::to_string(index) +
                                               " could not be decoded: " +
                                               TiffReason(file, "unknown reason") + ".");
  // Palette images also have one sample a pixel but may hold colours, so the photometric tag is
  // tested as well. For gray pages red, green and blue are equal in the raster, and red alone is
  // enough. libtiff has already inverted pages where zero means white.
  const bool gray = samples == 1 &&
                    (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
  const int channels = gray ? 2 : 4;
  std::vector<unsigned char> interleaved(raster.size() * channels);
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const uint32_t p = raster[i];
    unsigned char* out = &interleaved[i * channels];
    if (gray) {
      out[0] = static_cast<unsigned char>(TIFFGetR(p));
      out[1] = static_cast<unsigned char>(TIFFGetA(p));
    } else {
      out[0] = static_cast<unsigned char>(TIFFGetR(p));
      out[1] = static_cast<unsigned char>(TIFFGetG(p));
      out[2] = static_cast<unsigned char>(TIFFGetB(p));
      out[3] = static_cast<unsigned char>(TIFFGetA(p));
    }
  }
  Page page;
  page.image = FromSamples(interleaved.data(), static_cast<int>(width), static_cast<int>(height),
                           channels);
  return page;
}

// Opens the data through the callbacks above and decodes page by page. The handlers are set for
// this one open, with file as their state, so separate calls do not share error text.
Pages DecodeTiff(const unsigned char* data, std::size_t size, bool allPages) {
  MemoryFile file{data, static_cast<toff_t>(size), 0, {}};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return Failed(EC_NO_MEMORY, "Not enough memory to read the TIFF data.");
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarning, &file);
  // "m": no memory mapping; the reads go through TiffRead.
  TIFF* tiff = TIFFClientOpenExt("memory", "rm", &file, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                 TiffSize, TiffMap, TiffUnmap, options);
  // The options are needed only during the open and are freed before its result is tested, which
  // covers both outcomes.
  TIFFOpenOptionsFree(options);
  if (tiff == nullptr)
    return Failed(EC_TIFF_READ_FAILED,
                  "The TIFF data could not be opened: " + TiffReason(file, "unknown reason") + ".");
  Pages pages;
  // TIFF handles have no destructor either, so an exception has to close the file here before it
  // travels on.
  try {
    file.error.clear();
    // Counting walks the chain of directories, and an error met on the way is the sign that it
    // breaks off. The text is copied at once because DecodeTiffPage clears file.error.
    const int count = static_cast<int>(TIFFNumberOfDirectories(tiff));
    // A chain of pages that breaks off (a damaged or truncated file) ends
    // in a page that cannot be read, after those that can.
    const std::string broken = file.error;
    // The broken end counts as one page even when only the first is wanted. With 3 readable
    // directories and an error the total is 4, and reading all pages gives three decoded results
    // followed by a failed one at index 3.
    pages.totalPages = count + (broken.empty() ? 0 : 1);
    if (count <= 0) {
      pages.errorCode = EC_TIFF_READ_FAILED;
      pages.errorText = "The TIFF data has no pages.";
    }
    for (int i = 0; i < (allPages ? count : (count > 0 ? 1 : 0)); ++i)
      pages.pages.push_back(DecodeTiffPage(tiff, file, i));
    if (allPages && count > 0 && !broken.empty())
      pages.pages.push_back(FailedPage(EC_TIFF_READ_FAILED,
                                       "TIFF page " + std::to_string(count) + " could not be read: " + broken + "."));
  } catch (...) {
    TIFFClose(tiff);
    throw;
  }
  TIFFClose(tiff);
  return pages;
}

// Two 64-bit lanes over a run of bytes, eight bytes at a time: the first an
// FNV-like multiply, the second a rotate-and-multiply, so that the 128-bit
// text tells images apart.
struct PixelHash {
  // The two lanes start from different values and mix differently, so a collision in one is
  // unlikely to be one in the other.
  unsigned long long a = 0xcbf29ce484222325ULL;
  unsigned long long b = 0x84222325cbf29ce4ULL ^ 0x9e3779b97f4a7c15ULL;
  // r must lie between 1 and 63, since a shift by 64 is undefined; the one caller passes 29.
  static unsigned long long Rotl(unsigned long long v, int r) { return (v << r) | (v >> (64 - r)); }
  void Word(unsigned long long w) {
    a = (a ^ w) * 0x100000001b3ULL;
    b = Rotl(b ^ w, 29) * 0x9e3779b97f4a7c15ULL;
  }
  void Add(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      unsigned long long w;
      // memcpy avoids an unaligned read. Words are taken in the machine's byte order, so the same
      // pixels can hash differently on a machine of the other order.
      std::memcpy(&w, p + i, 8);
      Word(w);
    }
    unsigned long long tail = 0;
    for (std::size_t k = 0; i < n; ++i, ++k) tail |= static_cast<unsigned long long>(p[i]) << (8 * k);
    // At most 7 bytes remain, so the top byte of tail is free to hold their number. This keeps a
    // run ending in zeros apart from a shorter one: the single byte 1 and the bytes 1, 0 differ
    // only there. A multiple of 8 still mixes in a zero word, which marks the end of the run.
    Word(tail ^ (static_cast<unsigned long long>(n & 7) << 56));
  }
};

}  // namespace

// Turns each status of ReadWholeFile into an error code and a sentence for the user. The message
// is written only on failure, and bytes should be used only after EC_OK.
int ReadFileBytes(const char* path, std::vector<unsigned char>* bytes, std::string* message) {
  using Status = FileRead::Status;
  if (path == nullptr) {
    *message = "The file path is null.";
    return EC_NULL_POINTER;
  }
  // The limit matches the one in DecodeImageBytes, so a file that loads is not refused there for
  // its length.
  const FileRead read = ReadWholeFile(path, static_cast<std::size_t>(INT_MAX), bytes);
  const std::string file = "The file " + Quoted(path);
  switch (read.status) {
    case Status::kRead:
      break;
    case Status::kMissing:
      *message = file + " does not exist.";
      return EC_FILE_NOT_FOUND;
    case Status::kNoStatus:
      *message = file + " cannot be read: " + std::strerror(read.error) + ".";
      return EC_IMAGE_READ_FAILED;
    case Status::kDirectory:
      *message = Quoted(path) + " is a directory, not an image file.";
      return EC_IMAGE_READ_FAILED;
    case Status::kOpenFailed:
      *message = file + " cannot be opened: " + std::strerror(read.error) + ".";
      return EC_IMAGE_READ_FAILED;
    case Status::kTooLarge:
      *message = file + " is too large to read.";
      return EC_IMAGE_READ_FAILED;
    case Status::kReadFailed:
      *message = file + " could not be read.";
      return EC_IMAGE_READ_FAILED;
  }
  // An empty file reads without error, but is reported here by name instead of reaching the
  // decoder as zero bytes.
  if (bytes->empty()) {
    *message = file + " is empty.";
    return EC_IMAGE_READ_FAILED;
  }
  return EC_OK;
}

// The entry point for encoded images: checks the input, picks a decoder by signature and turns
// running out of memory into an ordinary failure. allPages matters only for GIF and TIFF. Even
// when the result itself carries no error, individual TIFF pages may hold their own errorCode.
Pages DecodeImageBytes(const unsigned char* data, std::size_t size, bool allPages) {
  if (data == nullptr) return Failed(EC_NULL_POINTER, "The image bytes are null.");
  if (size == 0) return Failed(EC_IMAGE_READ_FAILED, "There are no image bytes.");
  // Decoders pass lengths on in narrower types, and this limit keeps those casts exact.
  if (size > static_cast<std::size_t>(INT_MAX))
    return Failed(EC_IMAGE_READ_FAILED, "The image bytes are too many to read.");
  try {
    switch (KindOf(data, size)) {
      case Kind::kPng:
        return DecodePng(data, size);
      case Kind::kJpeg:
        return DecodeJpeg(data, size);
      case Kind::kBmp:
        return DecodeBmp(data, size);
      case Kind::kGif:
        return DecodeGif(data, size, allPages);
      case Kind::kTiff:
        return DecodeTiff(data, size, allPages);
      case Kind::kUnknown:
        break;
    }
  } catch (const std::bad_alloc&) {
    // Decoders release their library state before the exception gets here, through a destructor or
    // a catch that rethrows.
    return Failed(EC_NO_MEMORY, "Not enough memory to decode the image.");
  }
  return Failed(EC_FILE_TYPE_NOT_SUPPORTED,
                "The data is not an image of a supported type (PNG, JPEG, BMP, GIF or TIFF).");
}

// Builds a 32-digit identifier from the size, pixel format and visible bytes of an image. Equal
// pixels give equal text whatever the stride; the size and format go in first, so the same bytes
// arranged as another shape hash differently.
std::string ImageHashId(const CImageData& image) {
  PixelHash hash;
  hash.Word(static_cast<unsigned long long>(image.GetWidth()));
  hash.Word(static_cast<unsigned long long>(image.GetHeight()));
  hash.Word(static_cast<unsigned long long>(image.GetImagePixelFormat()));
  const int bits = vtsl::engine::BitsPerPixel(image.GetImagePixelFormat());
  // Rounds up to whole bytes: 10 pixels at 1 bit take 17 / 8 = 2 bytes.
  const std::size_t rowBytes = (static_cast<std::size_t>(image.GetWidth()) * bits + 7) / 8;
  int rows = image.GetHeight();
  // These formats store a half-height plane of interleaved chroma after the luma rows. A height of
  // 5 gives 5 + 3 = 8 rows to hash.
  if (image.GetImagePixelFormat() == IPF_NV21 || image.GetImagePixelFormat() == IPF_NV12)
    rows += (image.GetHeight() + 1) / 2;
  const unsigned char* bytes = image.GetBytes();
  // Without bytes, or with a format of no known depth, the text depends on size and format alone.
  if (bytes != nullptr && bits > 0) {
    for (int y = 0; y < rows; ++y) {
      const std::size_t offset = static_cast<std::size_t>(y) * image.GetStride();
      // Stops at the first row that would run past the buffer, so a short buffer is hashed as far
      // as its whole rows go.
      if (offset + rowBytes > image.GetBytesLength()) break;
      hash.Add(bytes + offset, rowBytes);  // the row's bytes only, not its padding
    }
  }
  // Two lanes of 16 hexadecimal digits each, plus the terminating zero. The zero padding keeps the
  // length fixed.
  char text[33];
  std::snprintf(text, sizeof(text), "%016llx%016llx", hash.a, hash.b);
  return text;
}

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
