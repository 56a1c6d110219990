/*
 * Keeps each thread's count of open callback scopes beside the interpreter lock, so SDK calls can
 * set it aside and put it back.
 */
#include "callback_scope.h"

#include <algorithm>

namespace vrt::router {

namespace {
thread_local int tDepth = 0;
}

int CallbackDepth() { return tDepth; }

CallbackDepthGuard::CallbackDepthGuard() : state_(PyGILState_Ensure()) { tDepth = std::max(tDepth, 0) + 1; }

CallbackDepthGuard::~CallbackDepthGuard() {
  --tDepth;
  PyGILState_Release(state_);
}

int LeaveCallbackScope(bool blocking) {
  const int before = tDepth;
  // From depth 2 both branches give 0; from depth 0 a blocking call gives -1, which the guard's
  // max lifts before counting.
  tDepth = blocking ? std::min(tDepth - 1, 0) : std::min(tDepth, 0);
  return before;
}

void ReenterCallbackScope(int depth) { tDepth = depth; }

}  // namespace vrt::router
