// Threads that help a capture's own thread with the parts of one image it
// can share out (the reads of its cluster crops). They are started once, as
// many as were ever asked for (up to the machine's threads), and wait
// between captures: starting threads for each capture cost more than the
// reads they share.
#ifndef VELTRANE_SDK_SRC_BARCODE_HELPERS_H
#define VELTRANE_SDK_SRC_BARCODE_HELPERS_H

#include <functional>

namespace veltrane {
namespace vtsl {
namespace engine {

// Runs work() on the calling thread and at the same time on up to `extra`
// helpers that are free, and returns once every run of it has ended. work
// takes its pieces from a counter of its own and returns when none is
// left, so a run that no helper joins is done by the calling thread alone.
// work must not throw.
void RunWithHelpers(int extra, const std::function<void()>& work);

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane

#endif  // VELTRANE_SDK_SRC_BARCODE_HELPERS_H
