// Reading whole files.
#include "files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace veltrane {
namespace orv {
namespace internal {

// Loads a file into the caller's vector in 64 KiB pieces and reports each way of failing as its
// own status. The vector is cleared only once the file is open, so an earlier failure leaves its
// old contents, while kTooLarge and kReadFailed leave the part read so far.
FileRead ReadWholeFile(const char* path, std::size_t most, std::vector<unsigned char>* bytes) {
  using Status = FileRead::Status;
  struct stat info;
  if (*path == '\0' || stat(path, &info) != 0) {
    const int error = *path == '\0' ? ENOENT : errno;
    if (error == ENOENT || error == ENOTDIR) return {Status::kMissing};
    return {Status::kNoStatus, error};
  }
  if (S_ISDIR(info.st_mode)) return {Status::kDirectory};
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return {Status::kOpenFailed, errno};
  bytes->clear();
  unsigned char buffer[1 << 16];
  std::size_t n = 0;
  bool tooLarge = false;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
    if (bytes->size() + n > most) {
      tooLarge = true;
      break;
    }
    bytes->insert(bytes->end(), buffer, buffer + n);
  }
  // errno is saved before fclose, which may overwrite it.
  const int error = std::ferror(f) ? errno : 0;
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (tooLarge) return {Status::kTooLarge};
  if (failed) return {Status::kReadFailed, error};
  return {Status::kRead};
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace internal
}  // namespace orv
}  // namespace veltrane
