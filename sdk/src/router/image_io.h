// Reading encoded images (internal to the router library).
#ifndef VELTRANE_SRC_ROUTER_IMAGE_IO_H
#define VELTRANE_SRC_ROUTER_IMAGE_IO_H

#include <memory>
#include <string>
#include <vector>

#include "veltrane/basic_structures.h"

namespace veltrane {
namespace orv {
namespace internal {

// One page or frame of an encoded image: its pixels (IPF_GRAYSCALED or
// IPF_RGB_888, rows packed, transparency laid over white, no tag), or why
// it could not be read.
struct Page {
  int errorCode = 0;
  std::string errorText;
  std::unique_ptr<basic_structures::CImageData> image;
};

struct Pages {
  int errorCode = 0;  // the file as a whole could not be read
  std::string errorText;
  std::vector<Page> pages;  // the first page only, unless every page was asked for
  int totalPages = 0;       // pages or frames in the file
};

// The contents of a file, or why it could not be read: EC_NULL_POINTER,
// EC_FILE_NOT_FOUND, EC_IMAGE_READ_FAILED (a directory, unreadable, empty,
// too large).
int ReadFileBytes(const char* path, std::vector<unsigned char>* bytes, std::string* message);

// Decodes PNG (libpng), JPEG (libjpeg-turbo), BMP (read here), GIF (giflib)
// and TIFF (libtiff), told apart by their first bytes. Anything else gives EC_FILE_TYPE_NOT_SUPPORTED;
// damaged data EC_IMAGE_READ_FAILED (EC_TIFF_READ_FAILED for TIFF).
Pages DecodeImageBytes(const unsigned char* data, std::size_t size, bool allPages);

// A hex digest of the pixels, size and format of an image that the engine
// can read (32 characters).
std::string ImageHashId(const basic_structures::CImageData& image);

}  // namespace internal
}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_IMAGE_IO_H
