// The interpreter lock around the router's callbacks and blocking calls.
//
// Every callback slot opens a scope: it takes the lock through the thread-
// state interface and counts the open scopes of its thread.  Each scope gives
// back exactly the lock state it took, so nested scopes stay balanced.  A call
// that gives the lock up while the SDK works counts no open scope during the
// SDK call: a callback that the SDK makes meanwhile on the same thread is an
// outermost scope, takes the lock, and gives it back before it returns into
// the SDK.
#pragma once

#include "runtime.h"

namespace vrt::router {

// The calling thread's count of open callback scopes.
int CallbackDepth();

class CallbackDepthGuard {
 public:
  CallbackDepthGuard();
  ~CallbackDepthGuard();
  CallbackDepthGuard(const CallbackDepthGuard&) = delete;
  CallbackDepthGuard& operator=(const CallbackDepthGuard&) = delete;

 private:
  PyGILState_STATE state_;
};

// The blocking calls (pause, and stop with its second flag) lower the depth by
// one for their SDK call; the other lock-releasing calls leave it as it is.
// Either way no open scope is counted during the call.  Returns the value to
// give back to ReenterCallbackScope.
int LeaveCallbackScope(bool blocking);
void ReenterCallbackScope(int depth);

// Runs `sdkCall` with the interpreter lock released.
template <class F>
auto WithoutLock(bool blocking, F sdkCall) {
  const int depth = LeaveCallbackScope(blocking);
  PyThreadState* thread = PyEval_SaveThread();
  struct Restore {
    PyThreadState* thread;
    int depth;
    ~Restore() {
      PyEval_RestoreThread(thread);
      ReenterCallbackScope(depth);
    }
  } restore{thread, depth};
  return sdkCall();
}

}  // namespace vrt::router
