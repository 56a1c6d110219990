// Checking images and turning them into 8-bit grayscale for the readers.
#include <cstring>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <new>

#include "engine.h"

namespace veltrane {
namespace vtsl {
namespace engine {

namespace {

using basic_structures::CImageData;

// Images larger than this many pixels are refused (a 16384 x 16384 image).
constexpr unsigned long long kMaxPixels = 1ULL << 28;

// What the size check in CheckImage needs to know of a format. bitsPerPixel counts the first plane
// alone, so the NV formats stand at 8 although their chroma rows take more bytes.
struct Layout {
  int bitsPerPixel;
  bool chromaPlane;  // NV21, NV12: chroma rows follow the luma plane
};

// Returns false and leaves *layout unwritten for an unlisted format, so the result must be tested
// before layout is read. A format added here passes CheckImage and also needs a case in
// ToGrayscale, where the default leaves each pixel white.
bool LayoutOf(int format, Layout* layout) {
  switch (format) {
    case IPF_BINARY:
    case IPF_BINARYINVERTED:
      *layout = {1, false};
      return true;
    case IPF_GRAYSCALED:
    case IPF_BINARY_8:
    case IPF_BINARY_8_INVERTED:
      *layout = {8, false};
      return true;
    case IPF_NV21:
    case IPF_NV12:
      *layout = {8, true};
      return true;
    case IPF_RGB_565:
    case IPF_RGB_555:
      *layout = {16, false};
      return true;
    case IPF_RGB_888:
    case IPF_BGR_888:
      *layout = {24, false};
      return true;
    case IPF_ARGB_8888:
    case IPF_ABGR_8888:
      *layout = {32, false};
      return true;
    case IPF_RGB_161616:
      *layout = {48, false};
      return true;
    case IPF_ARGB_16161616:
    case IPF_ABGR_16161616:
      *layout = {64, false};
      return true;
    default:
      return false;
  }
}

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the pattern.
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* pattern, ...) {
  char buffer[256];
  va_list args;
  va_start(args, pattern);
  // A longer text is cut to 255 characters and still ends in a null.
  std::vsnprintf(buffer, sizeof(buffer), pattern, args);
  va_end(args);
  return buffer;
}

// Hands the code back so that a check can report and return in one statement; a caller that wants
// no text passes null.
int Fail(int code, std::string text, std::string* message) {
  if (message != nullptr) *message = std::move(text);
  return code;
}

// Luminance as the readers expect it: 0.299 R + 0.587 G + 0.114 B.
inline unsigned Luma(unsigned r, unsigned g, unsigned b) {
  // The weights add up to 1024, so the shift divides by their sum and 512 rounds to nearest. White
  // stays 255, and pure red gives (78030 + 512) >> 10 = 76.
  return (306 * r + 601 * g + 117 * b + 512) >> 10;
}

// v laid over white with opacity a (0 to 255).
inline unsigned char OverWhite(unsigned v, unsigned a) {
  // The 127 rounds to nearest. Opacity 0 gives 255 whatever v is; black at opacity 128 gives (0 +
  // 32385 + 127) / 255 = 127.
  return static_cast<unsigned char>((v * a + 255 * (255 - a) + 127) / 255);
}

// Put together byte by byte, low byte first, so neither the machine's byte order nor the alignment
// of p matters.
inline unsigned Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }

}  // namespace

// Gives 0 for an unsupported format.
int BitsPerPixel(int format) {
  Layout layout;
  return LayoutOf(format, &layout) ? layout.bitsPerPixel : 0;
}

// The order of the checks matters: each one relies on those before it, and the first that fails
// sets the code and the text.
int CheckImage(const CImageData* image, std::string* message) {
  if (image == nullptr) return Fail(EC_NULL_POINTER, "The image is null.", message);
  const int format = static_cast<int>(image->GetImagePixelFormat());
  Layout layout;
  if (!LayoutOf(format, &layout))
    return Fail(EC_IMAGE_PIXEL_FORMAT_NOT_MATCH,
                Format("The image pixel format %d is not supported.", format), message);
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  if (width <= 0 || height <= 0)
    return Fail(EC_IMAGE_DATA_INVALID, Format("The image size %d x %d is invalid.", width, height),
                message);
  // Both sides are positive by now, so the casts keep their values and the 64-bit product can't
  // overflow. Exactly 16384 x 16384 still passes.
  if (static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) > kMaxPixels)
    return Fail(EC_IMAGE_DATA_INVALID,
                Format("The image size %d x %d is too large to read.", width, height), message);
  if (image->GetBytes() == nullptr || image->GetBytesLength() == 0)
    return Fail(EC_IMAGE_DATA_INVALID, "The image has no pixel bytes.", message);
  // Rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
  const unsigned long long rowBytes =
      (static_cast<unsigned long long>(width) * layout.bitsPerPixel + 7) / 8;
  const int stride = image->GetStride();
  // The sign is tested first, since a negative stride would become a huge number in the cast and
  // pass.
  if (stride < 0 || static_cast<unsigned long long>(stride) < rowBytes)
    return Fail(EC_IMAGE_DATA_INVALID,
                Format("The image stride %d is less than the %llu bytes of a row of %d pixels.",
                       stride, rowBytes, width),
                message);
  unsigned long long rows = static_cast<unsigned long long>(height);
  // Half as many chroma rows, rounded up: a height of 5 adds 3 and makes 8 rows.
  if (layout.chromaPlane) rows += (static_cast<unsigned long long>(height) + 1) / 2;
  // The last row needs no padding after it. For 8-bit pixels, width 10, height 4 and stride 16,
  // this is 16 * 3 + 10 = 58 bytes, not 64.
  const unsigned long long needed = static_cast<unsigned long long>(stride) * (rows - 1) + rowBytes;
  if (image->GetBytesLength() < needed)
    return Fail(EC_IMAGE_DATA_INVALID,
                Format("The image has %llu bytes; a %d x %d image with stride %d needs %llu.",
                       image->GetBytesLength(), width, height, stride, needed),
                message);
  if (message != nullptr) message->clear();
  return EC_OK;
}

int ToGrayscale(const CImageData* image, Grayscale* out, std::string* message) {
  // Once this passes, the row reads below stay inside the image's bytes.
  const int code = CheckImage(image, message);
  if (code != EC_OK) return code;
  if (out == nullptr) return Fail(EC_NULL_POINTER, "No place for the grayscale image.", message);
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  const int stride = image->GetStride();
  const int format = static_cast<int>(image->GetImagePixelFormat());
  try {
    // The output is packed, width bytes to a row with no padding. The new width and height are
    // stored only after the allocation has succeeded.
    out->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);
  } catch (const std::bad_alloc&) {
    return Fail(EC_NO_MEMORY, "Not enough memory for the grayscale image.", message);
  }
  out->width = width;
  out->height = height;
  const unsigned char* bytes = image->GetBytes();
  if (format == IPF_GRAYSCALED || format == IPF_NV21 || format == IPF_NV12) {
    // The luma plane is already what the reader wants: copy it row by row.
    for (int y = 0; y < height; ++y) {
      // Source rows lie stride bytes apart and output rows width bytes apart, so one copy of the
      // whole plane would carry the padding along.
      std::memcpy(out->pixels.data() + static_cast<std::size_t>(y) * width,
                  bytes + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), static_cast<std::size_t>(width));
    }
    if (message != nullptr) message->clear();
    return EC_OK;
  }
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = bytes + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    unsigned char* dst = out->pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      unsigned v = 255;
      switch (format) {
        case IPF_BINARY:
        case IPF_BINARYINVERTED: {
          // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted right
          // by 5.
          const bool bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
          // A set bit is white in IPF_BINARY and black in IPF_BINARYINVERTED.
          v = (bit == (format == IPF_BINARY)) ? 255 : 0;
          break;
        }
        case IPF_GRAYSCALED:
        case IPF_NV21:
        case IPF_NV12:
          v = row[x];
          break;
        case IPF_BINARY_8:
          // Any nonzero byte counts as set, so masks of 0 and 1 work as well as masks of 0 and
          // 255.
          v = row[x] != 0 ? 255 : 0;
          break;
        case IPF_BINARY_8_INVERTED:
          v = row[x] != 0 ? 0 : 255;
          break;
        case IPF_RGB_565: {
          const unsigned p = Le16(row + 2 * x);
          // Multiplying before dividing stretches each field to the full range: 31 becomes 255,
          // and 16 becomes 4080 / 31 = 131.
          v = Luma(((p >> 11) & 31) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31);
          break;
        }
        case IPF_RGB_555: {
          const unsigned p = Le16(row + 2 * x);
          // Green has 5 bits here, and the top bit of p is ignored.
          v = Luma(((p >> 10) & 31) * 255 / 31, ((p >> 5) & 31) * 255 / 31, (p & 31) * 255 / 31);
          break;
        }
        case IPF_RGB_888: {
          const unsigned char* p = row + 3 * x;
          v = Luma(p[0], p[1], p[2]);
          break;
        }
        case IPF_BGR_888: {
          const unsigned char* p = row + 3 * x;
          v = Luma(p[2], p[1], p[0]);
          break;
        }
        case IPF_ARGB_8888: {
          const unsigned char* p = row + 4 * x;
          // Opacity is the first byte. Blending over white makes transparent areas white, whatever
          // colour they hold.
          v = OverWhite(Luma(p[1], p[2], p[3]), p[0]);
          break;
        }
        case IPF_ABGR_8888: {
          const unsigned char* p = row + 4 * x;
          v = OverWhite(Luma(p[3], p[2], p[1]), p[0]);
          break;
        }
        case IPF_RGB_161616: {
          const unsigned char* p = row + 6 * x;
          // Only the high byte of each 16-bit channel is kept, so 0x80FF counts as 128.
          v = Luma(Le16(p) >> 8, Le16(p + 2) >> 8, Le16(p + 4) >> 8);
          break;
        }
        case IPF_ARGB_16161616: {
          const unsigned char* p = row + 8 * x;
          v = OverWhite(Luma(Le16(p + 2) >> 8, Le16(p + 4) >> 8, Le16(p + 6) >> 8), Le16(p) >> 8);
          break;
        }
        case IPF_ABGR_16161616: {
          const unsigned char* p = row + 8 * x;
          // Opacity is still the first channel; only the colours are in reverse order.
          v = OverWhite(Luma(Le16(p + 6) >> 8, Le16(p + 4) >> 8, Le16(p + 2) >> 8), Le16(p) >> 8);
          break;
        }
        default:
          break;
      }
      dst[x] = static_cast<unsigned char>(v > 255 ? 255 : v);
    }
  }
  if (message != nullptr) message->clear();
  return EC_OK;
}

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane
