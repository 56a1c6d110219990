// The router's inner state (internal), shared with the test library.
#ifndef VELTRANE_SRC_ROUTER_ROUTER_INTERNAL_H
#define VELTRANE_SRC_ROUTER_ROUTER_INTERNAL_H

#include <vector>

#include "veltrane/api.h"
#include "veltrane/intermediate_result_receiver.h"
#include "veltrane/router.h"

namespace veltrane {
namespace orv {

// Reads a router's inner state for the test library; a friend of
// COrvellaRouter.
struct RouterInternals {
  // The state the last start, stop, pause or resume left the router in.
  VELTRANE_API static CaptureState State(const COrvellaRouter& router);
  // The process-wide values the static functions keep: the bytes and
  // maxModelInstances of the model buffer of that name (dl: among the DL
  // buffers), false when there is none; the intra-op thread count (0 at
  // first).
  VELTRANE_API static bool ModelBuffer(const char* name, bool dl, std::vector<unsigned char>* bytes,
                                       int* maxInstances);
  VELTRANE_API static int IntraOpNumThreads();
  // The intermediate-result receivers of the router's manager, in order.
  VELTRANE_API static std::vector<CIntermediateResultReceiver*> IntermediateResultReceivers(COrvellaRouter& router);
};

}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_ROUTER_INTERNAL_H
