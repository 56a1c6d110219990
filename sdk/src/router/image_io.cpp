// Reading image files and encoded images: stb_image for PNG, JPEG, BMP and
// GIF, libtiff (from memory) for TIFF.
#include "image_io.h"

#include <stb_image.h>
#include <tiffio.h>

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

bool StartsWith(const unsigned char* data, std::size_t size, const char* magic, std::size_t n) {
  return size >= n && std::memcmp(data, magic, n) == 0;
}

enum class Kind { kUnknown, kPng, kJpeg, kBmp, kGif, kTiff };

Kind KindOf(const unsigned char* data, std::size_t size) {
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return Kind::kPng;
  if (StartsWith(data, size, "\xff\xd8\xff", 3)) return Kind::kJpeg;
  if (StartsWith(data, size, "BM", 2)) return Kind::kBmp;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return Kind::kGif;
  if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) return Kind::kTiff;
  return Kind::kUnknown;
}

inline unsigned char OverWhite(unsigned v, unsigned a) {
  return static_cast<unsigned char>((v * a + 255 * (255 - a) + 127) / 255);
}

// An image of packed rows from interleaved 8-bit samples: 1 or 2 channels
// (gray, alpha) give IPF_GRAYSCALED, 3 or 4 (RGB, alpha) IPF_RGB_888.
std::unique_ptr<CImageData> FromSamples(const unsigned char* samples, int width, int height,
                                        int channels) {
  const bool gray = channels <= 2;
  const int outChannels = gray ? 1 : 3;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  std::vector<unsigned char> out(pixels * outChannels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const unsigned char* p = samples + i * channels;
    const bool alpha = channels == 2 || channels == 4;
    const unsigned a = alpha ? p[channels - 1] : 255;
    for (int c = 0; c < outChannels; ++c) out[i * outChannels + c] = OverWhite(p[c], a);
  }
  return std::make_unique<CImageData>(out.size(), out.data(), width, height, width * outChannels,
                                      gray ? IPF_GRAYSCALED : IPF_RGB_888);
}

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

// --- stb_image -------------------------------------------------------------

Pages DecodeStill(const unsigned char* data, int size, Kind kind) {
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(data, size, &width, &height, &channels) &&
      static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) > kMaxPixels)
    return Failed(EC_IMAGE_READ_FAILED, std::string("The ") + KindName(kind) +
                                            " image is too large to read (" +
                                            std::to_string(width) + " x " +
                                            std::to_string(height) + ").");
  unsigned char* samples = stbi_load_from_memory(data, size, &width, &height, &channels, 0);
  if (samples == nullptr) {
    const char* reason = stbi_failure_reason();
    return Failed(EC_IMAGE_READ_FAILED, std::string("The ") + KindName(kind) +
                                            " data could not be decoded (" +
                                            (reason != nullptr ? reason : "no reason given") +
                                            ").");
  }
  Pages pages;
  pages.totalPages = 1;
  Page page;
  try {
    page.image = FromSamples(samples, width, height, channels);
  } catch (...) {
    stbi_image_free(samples);
    throw;
  }
  stbi_image_free(samples);
  pages.pages.push_back(std::move(page));
  return pages;
}

Pages DecodeGif(const unsigned char* data, int size, bool allPages) {
  int width = 0, height = 0, frames = 0, channels = 0;
  int* delays = nullptr;
  if (stbi_info_from_memory(data, size, &width, &height, &channels) &&
      static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) > kMaxPixels)
    return Failed(EC_IMAGE_READ_FAILED, "The GIF image is too large to read.");
  unsigned char* samples =
      stbi_load_gif_from_memory(data, size, &delays, &width, &height, &frames, &channels, 4);
  if (samples == nullptr || frames <= 0) {
    const char* reason = stbi_failure_reason();
    if (samples != nullptr) stbi_image_free(samples);
    if (delays != nullptr) stbi_image_free(delays);
    return Failed(EC_IMAGE_READ_FAILED, std::string("The GIF data could not be decoded (") +
                                            (reason != nullptr ? reason : "no frames") + ").");
  }
  Pages pages;
  pages.totalPages = frames;
  const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 4;
  try {
    for (int i = 0; i < (allPages ? frames : 1); ++i) {
      Page page;
      page.image = FromSamples(samples + frameBytes * i, width, height, 4);
      pages.pages.push_back(std::move(page));
    }
  } catch (...) {
    stbi_image_free(samples);
    if (delays != nullptr) stbi_image_free(delays);
    throw;
  }
  stbi_image_free(samples);
  if (delays != nullptr) stbi_image_free(delays);
  return pages;
}

// --- libtiff, from memory ------------------------------------------------------

struct MemoryFile {
  const unsigned char* data;
  toff_t size;
  toff_t position;
  std::string error;  // the first error libtiff reported
};

tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t n) {
  auto* f = static_cast<MemoryFile*>(handle);
  if (n <= 0 || f->position >= f->size) return 0;
  const toff_t left = f->size - f->position;
  const toff_t count = static_cast<toff_t>(n) < left ? static_cast<toff_t>(n) : left;
  std::memcpy(buffer, f->data + f->position, static_cast<std::size_t>(count));
  f->position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = f->position;
  if (whence == SEEK_END) base = f->size;
  // toff_t is unsigned: a negative offset arrives as its two's complement.
  const toff_t target = base + offset;
  if (target > f->size) return static_cast<toff_t>(-1);
  f->position = target;
  return target;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* f = static_cast<MemoryFile*>(user);
  if (f != nullptr && f->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    f->error = module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
  }
  return 1;  // handled: nothing goes to the process-wide handler
}

int TiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

std::string TiffReason(const MemoryFile& f, const char* fallback) {
  return f.error.empty() ? fallback : f.error;
}

Page DecodeTiffPage(TIFF* tiff, MemoryFile& file, int index) {
  file.error.clear();
  if (!TIFFSetDirectory(tiff, static_cast<tdir_t>(index)))
    return FailedPage(EC_TIFF_READ_FAILED, "TIFF page " + std::to_string(index) +
                                               " could not be read: " +
                                               TiffReason(file, "no such directory") + ".");
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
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
  try {
    raster.resize(static_cast<std::size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return FailedPage(EC_NO_MEMORY, "Not enough memory for TIFF page " + std::to_string(index) + ".");
  }
  if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
    return FailedPage(EC_TIFF_READ_FAILED, "TIFF page " + std::to_string(index) +
                                               " could not be decoded: " +
                                               TiffReason(file, "unknown reason") + ".");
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

Pages DecodeTiff(const unsigned char* data, std::size_t size, bool allPages) {
  MemoryFile file{data, static_cast<toff_t>(size), 0, {}};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return Failed(EC_NO_MEMORY, "Not enough memory to read the TIFF data.");
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarning, &file);
  // "m": no memory mapping; the reads go through TiffRead.
  TIFF* tiff = TIFFClientOpenExt("memory", "rm", &file, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                 TiffSize, TiffMap, TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  if (tiff == nullptr)
    return Failed(EC_TIFF_READ_FAILED,
                  "The TIFF data could not be opened: " + TiffReason(file, "unknown reason") + ".");
  Pages pages;
  try {
    const int count = static_cast<int>(TIFFNumberOfDirectories(tiff));
    pages.totalPages = count;
    if (count <= 0) {
      pages.errorCode = EC_TIFF_READ_FAILED;
      pages.errorText = "The TIFF data has no pages.";
    }
    for (int i = 0; i < (allPages ? count : (count > 0 ? 1 : 0)); ++i)
      pages.pages.push_back(DecodeTiffPage(tiff, file, i));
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
  unsigned long long a = 0xcbf29ce484222325ULL;
  unsigned long long b = 0x84222325cbf29ce4ULL ^ 0x9e3779b97f4a7c15ULL;
  static unsigned long long Rotl(unsigned long long v, int r) { return (v << r) | (v >> (64 - r)); }
  void Word(unsigned long long w) {
    a = (a ^ w) * 0x100000001b3ULL;
    b = Rotl(b ^ w, 29) * 0x9e3779b97f4a7c15ULL;
  }
  void Add(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      unsigned long long w;
      std::memcpy(&w, p + i, 8);
      Word(w);
    }
    unsigned long long tail = 0;
    for (std::size_t k = 0; i < n; ++i, ++k) tail |= static_cast<unsigned long long>(p[i]) << (8 * k);
    Word(tail ^ (static_cast<unsigned long long>(n & 7) << 56));
  }
};

}  // namespace

int ReadFileBytes(const char* path, std::vector<unsigned char>* bytes, std::string* message) {
  using Status = FileRead::Status;
  if (path == nullptr) {
    *message = "The file path is null.";
    return EC_NULL_POINTER;
  }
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
  if (bytes->empty()) {
    *message = file + " is empty.";
    return EC_IMAGE_READ_FAILED;
  }
  return EC_OK;
}

Pages DecodeImageBytes(const unsigned char* data, std::size_t size, bool allPages) {
  if (data == nullptr) return Failed(EC_NULL_POINTER, "The image bytes are null.");
  if (size == 0) return Failed(EC_IMAGE_READ_FAILED, "There are no image bytes.");
  if (size > static_cast<std::size_t>(INT_MAX))
    return Failed(EC_IMAGE_READ_FAILED, "The image bytes are too many to read.");
  try {
    switch (KindOf(data, size)) {
      case Kind::kPng:
        return DecodeStill(data, static_cast<int>(size), Kind::kPng);
      case Kind::kJpeg:
        return DecodeStill(data, static_cast<int>(size), Kind::kJpeg);
      case Kind::kBmp:
        return DecodeStill(data, static_cast<int>(size), Kind::kBmp);
      case Kind::kGif:
        return DecodeGif(data, static_cast<int>(size), allPages);
      case Kind::kTiff:
        return DecodeTiff(data, size, allPages);
      case Kind::kUnknown:
        break;
    }
  } catch (const std::bad_alloc&) {
    return Failed(EC_NO_MEMORY, "Not enough memory to decode the image.");
  }
  return Failed(EC_FILE_TYPE_NOT_SUPPORTED,
                "The data is not an image of a supported type (PNG, JPEG, BMP, GIF or TIFF).");
}

std::string ImageHashId(const CImageData& image) {
  PixelHash hash;
  hash.Word(static_cast<unsigned long long>(image.GetWidth()));
  hash.Word(static_cast<unsigned long long>(image.GetHeight()));
  hash.Word(static_cast<unsigned long long>(image.GetImagePixelFormat()));
  const int bits = vtsl::engine::BitsPerPixel(image.GetImagePixelFormat());
  const std::size_t rowBytes = (static_cast<std::size_t>(image.GetWidth()) * bits + 7) / 8;
  int rows = image.GetHeight();
  if (image.GetImagePixelFormat() == IPF_NV21 || image.GetImagePixelFormat() == IPF_NV12)
    rows += (image.GetHeight() + 1) / 2;
  const unsigned char* bytes = image.GetBytes();
  if (bytes != nullptr && bits > 0) {
    for (int y = 0; y < rows; ++y) {
      const std::size_t offset = static_cast<std::size_t>(y) * image.GetStride();
      if (offset + rowBytes > image.GetBytesLength()) break;
      hash.Add(bytes + offset, rowBytes);  // the row's bytes only, not its padding
    }
  }
  char text[33];
  std::snprintf(text, sizeof(text), "%016llx%016llx", hash.a, hash.b);
  return text;
}

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
