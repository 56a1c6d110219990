// Reading whole files (internal): what went wrong is told apart, and each
// caller words its own message.
#ifndef VELTRANE_SRC_ROUTER_FILES_H
#define VELTRANE_SRC_ROUTER_FILES_H

#include <cstddef>
#include <string>
#include <vector>

namespace veltrane {
namespace orv {
namespace internal {

struct FileRead {
  enum class Status {
    kRead,
    kMissing,     // no such file (or an empty path)
    kNoStatus,    // its status cannot be read: `error`
    kDirectory,
    kOpenFailed,  // `error`
    kReadFailed,  // `error` (0 when not known)
    kTooLarge,    // more than the caller's most
  };
  Status status = Status::kRead;
  int error = 0;  // an errno value
};

// The bytes of the file at a non-null path, at most `most` of them.
FileRead ReadWholeFile(const char* path, std::size_t most, std::vector<unsigned char>* bytes);

// The text in double quotes, for messages.
std::string Quoted(const std::string& text);

}  // namespace internal
}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_FILES_H
