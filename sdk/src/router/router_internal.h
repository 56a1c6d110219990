// The router's inner state (internal), shared with the test library.
#ifndef VELTRANE_SRC_ROUTER_ROUTER_INTERNAL_H
#define VELTRANE_SRC_ROUTER_ROUTER_INTERNAL_H

#include "veltrane/api.h"
#include "veltrane/intermediate_result_receiver.h"
#include "veltrane/router.h"

namespace veltrane {
namespace orv {

// Values of CaptureState follow the CS_ constants of the router module.
enum class CaptureState : int { kStarted = 0, kStopped = 1, kPaused = 2, kResumed = 3 };

// Reads a router's inner state for the test library; a friend of
// COrvellaRouter.
struct RouterInternals {
  // The state the last start, stop, pause or resume left the router in.
  VELTRANE_API static CaptureState State(const COrvellaRouter& router);
  // Adds a receiver that captures hand their units to, or takes one away
  // (until the router has an intermediate-result manager that does).
  // Null, or a receiver added already, changes nothing.
  VELTRANE_API static void AddIntermediateReceiver(COrvellaRouter& router, CIntermediateResultReceiver* receiver);
  VELTRANE_API static void RemoveIntermediateReceiver(COrvellaRouter& router, CIntermediateResultReceiver* receiver);
};

}  // namespace orv
}  // namespace veltrane

#endif  // VELTRANE_SRC_ROUTER_ROUTER_INTERNAL_H
