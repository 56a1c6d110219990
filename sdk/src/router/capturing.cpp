// Continuous capturing. A run (Session) has one fetch thread, which takes
// the input's images into a short queue, and worker threads, which capture
// them and hand each result to the filters, then to the receivers.
//
// Locks: the router's mutex guards its lists, the session's mutex its
// queue and states; neither is ever held while a callback runs, so a
// callback may do anything with the router, on any thread.
//
// Threads at rest: a thread of the run counts as busy except while it waits
// in one of the run's own waits (for an image, for room in the queue, for
// the pause to end, in a stop or the router's end that waits for the
// others). A pause waits until no other thread of the run is busy.
//
// The end of a run: when the last thread leaves its loop it ends the run
// (the input's StopFetching, then CS_STOPPED), so CS_STOPPED is the run's
// last call. Threads are joined by whoever waits for them from outside the
// run (a stop that waits, a start that waits, the next start, the router's
// end); a thread of the run is never joined by itself, but detached.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "../core/image_source_internal.h"
#include "../core/ref_counted.h"
#include "router_impl.h"
#include "sub_results.h"
#include "veltrane/router.h"

namespace veltrane {
namespace orv {

using basic_structures::CImageData;
using basic_structures::CImageSourceAdapter;
using basic_structures::COriginalImageResultItem;
using basic_structures::ImageSourceInternals;
using testing_internal::Live;
using testing_internal::LiveAddFromLibrary;

namespace internal {

namespace {

// How long the fetch thread waits for an image when the input has none for
// now, before it asks the input again.
constexpr std::chrono::milliseconds kEmptyWait{5};

}  // namespace

class Session {
 public:
  Session(COrvellaRouter* r, COrvellaRouter::Impl* i, CImageSourceAdapter* in, std::size_t workers)
      : router(r), impl(i), input(in), queueMax(2 * workers) {}

  // A thread that is still joinable here is the one dropping the last
  // reference to its own run: it cannot join itself.
  ~Session() {
    for (std::thread& t : threads)
      if (t.joinable()) t.detach();
  }

  COrvellaRouter* const router;
  COrvellaRouter::Impl* const impl;  // valid until routerGone
  CImageSourceAdapter* const input;
  const std::size_t queueMax;

  std::mutex mutex;  // guards what follows
  std::condition_variable changed;
  std::deque<std::unique_ptr<CImageData>> queue;
  bool launching = true;  // the starting call has not made its threads yet
  bool fetching = true;   // the fetch thread may still queue images
  bool fetcherWaits = false;  // the fetch thread waits for the others to end
  bool stopRequested = false;
  bool dropRemaining = false;
  bool paused = false;
  bool pauseReported = false;
  bool resuming = false;  // CS_RESUMED being reported; the threads go on after it
  int busy = 0;         // threads at work
  int active = 0;       // threads that have not left their loop
  int alive = 0;        // threads that have not ended
  int stopWaiters = 0;  // threads of the run waiting for the others to end
  bool allWaiting = false;  // every thread left of the run waited for the others
  bool endClaimed = false;
  bool endDone = false;  // CS_STOPPED reported
  std::vector<std::thread> threads;

  // Set once the router is destroyed: a thread of the run that destroyed it
  // calls nothing any more and touches nothing of the router.
  std::atomic<bool> routerGone{false};
};

namespace {

// The run the calling thread belongs to, and whether it is busy; the run
// that the calling thread is starting.
thread_local const Session* tlsSession = nullptr;
thread_local bool tlsBusy = false;
thread_local bool tlsFetcher = false;
thread_local const Session* tlsStarting = nullptr;

bool OwnThread(const Session& s) { return tlsSession == &s; }

// Under the session's mutex.
void Rest(Session& s) {
  if (!OwnThread(s) || !tlsBusy) return;
  tlsBusy = false;
  --s.busy;
  s.changed.notify_all();
}

void Work(Session& s) {
  if (!OwnThread(s) || tlsBusy) return;
  tlsBusy = true;
  ++s.busy;
}

// Whether the object is still on one of the router's lists.
template <class T>
bool Registered(COrvellaRouter::Impl& impl, std::vector<T*> COrvellaRouter::Impl::*list, T* object) {
  std::lock_guard<std::mutex> lock(impl.mutex);
  const std::vector<T*>& objects = impl.*list;
  return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// Calls call(object) for each object of a list of the router, in order,
// with no lock held: each is looked at again just before its call, so one
// removed by an earlier call (or on another thread) is skipped. goOn()
// false stops the calls.
template <class T, class Call, class GoOn>
void ForEachRegistered(COrvellaRouter::Impl& impl, std::vector<T*> COrvellaRouter::Impl::*list, Call call,
                       GoOn goOn) {
  std::vector<T*> objects;
  {
    std::lock_guard<std::mutex> lock(impl.mutex);
    objects = impl.*list;
  }
  for (T* object : objects) {
    if (!goOn()) return;
    if (Registered(impl, list, object)) call(object);
  }
}

auto RouterLives(const Session& s) {
  return [&s] { return !s.routerGone.load(); };
}

void ReportState(COrvellaRouter::Impl& impl, CaptureState state, const Session* s) {
  auto goOn = [s] { return s == nullptr || !s->routerGone.load(); };
  ForEachRegistered(
      impl, &COrvellaRouter::Impl::captureStateListeners,
      [state](CCaptureStateListener* l) { l->OnCaptureStateChanged(state); }, goOn);
}

void ReportSource(Session& s, ImageSourceState state) {
  if (s.routerGone) return;
  ForEachRegistered(
      *s.impl, &COrvellaRouter::Impl::imageSourceStateListeners,
      [state](CImageSourceStateListener* l) { l->OnImageSourceStateReceived(state); }, RouterLives(s));
}

// A callback that throws does not end the thread that called it.
template <class F>
void Shielded(F f) {
  try {
    f();
  } catch (...) {
  }
}

// --- the end of a run --------------------------------------------------------------------

// The input's StopFetching, the router stopped, CS_STOPPED: once per run,
// by the thread that claimed the end, while the router lives.
void EndRun(Session& s) {
  Shielded([&] { s.input->StopFetching(); });
  std::shared_ptr<Session> older;  // an ended run not joined yet (none, as a rule)
  {
    std::lock_guard<std::mutex> lock(s.impl->mutex);
    s.impl->state = CS_STOPPED;
    if (s.impl->session.get() == &s) {
      older = std::move(s.impl->endedSession);
      s.impl->endedSession = std::move(s.impl->session);
    }
  }
  if (older) {
    std::vector<std::thread> threads;
    {
      std::lock_guard<std::mutex> lock(older->mutex);
      threads.swap(older->threads);
    }
    for (std::thread& t : threads) t.get_id() == std::this_thread::get_id() ? t.detach() : t.join();
  }
  Shielded([&] { ReportState(*s.impl, CS_STOPPED, &s); });
}

// Ends the run and says so to the threads waiting for it.
void EndRunAndTell(Session& s) {
  EndRun(s);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.endDone = true;
  s.changed.notify_all();
}

// Under the session's mutex: whether the caller is to end the run now.
bool ClaimEnd(Session& s) {
  if (s.launching || s.active > 0 || s.endClaimed) return false;
  s.endClaimed = true;
  return true;
}

// The last steps of a thread of the run.
void Leave(Session& s) {
  bool end = false;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    Rest(s);
    --s.active;
    end = ClaimEnd(s);
  }
  if (end) EndRunAndTell(s);
  LiveAddFromLibrary(Live::CaptureThread, -1);
  std::lock_guard<std::mutex> lock(s.mutex);
  --s.alive;
  s.changed.notify_all();
}

// Joins the run's threads, or detaches the calling thread when it is one.
void Reap(const std::shared_ptr<Session>& s) {
  if (!s) return;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    threads.swap(s->threads);
  }
  for (std::thread& t : threads) t.get_id() == std::this_thread::get_id() ? t.detach() : t.join();
}

// Returns when the run has ended and every thread of it has. On a thread
// of the run: when every other thread has ended or waits here too (the
// run ends after this thread leaves). On the thread starting the run, from
// a callback made before its threads are made: at once (the run ends
// when the start has made them).
void WaitForEnd(Session& s) {
  std::unique_lock<std::mutex> lock(s.mutex);
  if (tlsStarting == &s) return;
  if (!OwnThread(s)) {
    s.changed.wait(lock, [&] { return !s.launching && s.alive == 0 && s.endDone; });
    return;
  }
  const bool wasBusy = tlsBusy;
  Rest(s);
  ++s.stopWaiters;
  // A fetch thread that waits here queues nothing meanwhile: the workers
  // need not wait for it.
  if (tlsFetcher) s.fetcherWaits = true;
  s.changed.notify_all();  // other waiters count this one
  s.changed.wait(lock, [&] {
    if (s.alive <= s.stopWaiters) s.allWaiting = true;
    return s.allWaiting;
  });
  --s.stopWaiters;
  if (tlsFetcher) s.fetcherWaits = false;
  if (wasBusy) Work(s);
}

void RequestStop(Session& s, bool finishQueued) {
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.stopRequested) {
    s.stopRequested = true;
    s.dropRemaining = !finishQueued;
  } else if (!finishQueued) {
    s.dropRemaining = true;
  }
  s.changed.notify_all();
}

// --- the fetch thread --------------------------------------------------------------------

// Rests while paused; false when the run is stopping.
bool Proceed(Session& s) {
  std::unique_lock<std::mutex> lock(s.mutex);
  Rest(s);
  s.changed.wait(lock, [&] { return s.stopRequested || !s.paused; });
  if (s.stopRequested) return false;
  Work(s);
  return true;
}

// Queues a fetched image, waiting for room; false when fetching is to end
// (the image is dropped when the run drops what it has not captured).
bool Enqueue(Session& s, std::unique_ptr<CImageData> image) {
  std::unique_lock<std::mutex> lock(s.mutex);
  Rest(s);
  s.changed.wait(lock, [&] { return s.queue.size() < s.queueMax || (s.stopRequested && s.dropRemaining); });
  if (s.stopRequested && s.dropRemaining) {
    lock.unlock();
    return false;  // the image is deleted here, with no lock held
  }
  s.queue.push_back(std::move(image));
  s.changed.notify_all();
  Work(s);
  return !s.stopRequested;
}

void FetchLoop(Session& s) {
  bool emptyReported = false;
  while (Proceed(s)) {
    bool more = false;
    Shielded([&] { more = s.input->HasNextImageToFetch(); });
    std::unique_ptr<CImageData> image;
    Shielded([&] { image.reset(s.input->GetImage()); });
    if (s.routerGone) return;
    if (image) {
      emptyReported = false;
      if (!Enqueue(s, std::move(image))) return;
      continue;
    }
    if (!more) {
      Shielded([&] { ReportSource(s, ISS_EXHAUSTED); });
      return;
    }
    if (!emptyReported) {
      Shielded([&] { ReportSource(s, ISS_BUFFER_EMPTY); });
      emptyReported = true;
      if (s.routerGone) return;
    }
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      Rest(s);
    }
    ImageSourceInternals::WaitForImage(*s.input, kEmptyWait);
  }
}

// --- the workers -------------------------------------------------------------------------

// The barcode items that filters took out of the decoded barcodes leave
// the result's own items too, so that receivers see the same either way.
void DropFilteredItems(CCapturedResult& result) {
  vtsl::CDecodedBarcodesResult* barcodes = result.GetDecodedBarcodesResult();  // handed over
  if (barcodes == nullptr) return;
  std::vector<const basic_structures::CCapturedResultItem*> gone;
  for (int i = 0; i < result.GetItemsCount(); ++i) {
    const basic_structures::CCapturedResultItem* item = result.GetItem(i);
    if (item != nullptr && item->GetType() == CRIT_BARCODE &&
        !barcodes->HasItem(static_cast<const vtsl::CBarcodeResultItem*>(item)))
      gone.push_back(item);
  }
  barcodes->Release();
  for (const basic_structures::CCapturedResultItem* item : gone) result.RemoveItem(item);
}

void Deliver(Session& s, CCapturedResult* result) {
  COrvellaRouter::Impl& impl = *s.impl;
  const auto goOn = RouterLives(s);
  ForEachRegistered(
      impl, &COrvellaRouter::Impl::filters,
      [&](CCapturedResultFilter* f) {
        Shielded([&] {
          ForEachSubResult(
              *result, f->GetFilteredResultItemTypes(),
              [&](COriginalImageResultItem* item) { f->OnOriginalImageResultReceived(item); },
              [&](vtsl::CDecodedBarcodesResult* barcodes) { f->OnDecodedBarcodesReceived(barcodes); }, goOn);
        });
      },
      goOn);
  DropFilteredItems(*result);
  ForEachRegistered(
      impl, &COrvellaRouter::Impl::receivers,
      [&](CCapturedResultReceiver* r) { Shielded([&] { r->OnCapturedResultReceived(result); }); }, goOn);
}

// Captures one image with the capturing template of the moment and
// delivers its result; an image the engine cannot read goes to the input's
// error listener instead.
void Process(Session& s, std::shared_ptr<CImageData> image) {
  if (s.routerGone) return;
  COrvellaRouter::Impl& impl = *s.impl;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(impl.mutex);
    name = impl.capturingTemplate;
  }
  CaptureTemplate t;
  std::string message;
  const int code = impl.Resolve(name.c_str(), &t, &message);
  ImageError bad;
  CCapturedResult* made = code == EC_OK ? CaptureFetchedImage(image, t, impl.IntermediateReceivers(), &bad) : ErrorResult(code, message);
  if (made == nullptr) {
    Shielded([&] { ImageSourceInternals::NotifyError(*s.input, bad.code, bad.message.c_str()); });
    return;
  }
  veltrane::internal::Held<CCapturedResult> result(made);
  KeepOriginalImage(impl, result.get(), std::move(image));
  Deliver(s, result.get());
}

void WorkLoop(Session& s) {
  for (;;) {
    std::unique_ptr<CImageData> image;
    std::deque<std::unique_ptr<CImageData>> dropped;  // deleted with no lock held
    {
      std::unique_lock<std::mutex> lock(s.mutex);
      Rest(s);
      // A paused run neither captures nor ends; a stop overrides the pause.
      s.changed.wait(lock, [&] {
        if (s.stopRequested) return s.dropRemaining || !s.queue.empty() || !s.fetching || s.fetcherWaits;
        return !s.paused && (!s.queue.empty() || !s.fetching);
      });
      if (s.stopRequested && s.dropRemaining) {
        dropped.swap(s.queue);
        s.changed.notify_all();
        break;
      }
      if (s.queue.empty()) break;  // nothing more will come
      image = std::move(s.queue.front());
      s.queue.pop_front();
      s.changed.notify_all();  // room for the fetch thread
      Work(s);
    }
    try {
      Process(s, std::move(image));
    } catch (...) {
      // Not enough memory for a result, or a callback that threw: the image
      // is lost, the run goes on.
    }
    if (s.routerGone) break;
  }
}

// The body of a thread of the run.
void RunThread(const std::shared_ptr<Session>& s, void (*loop)(Session&)) {
  tlsSession = s.get();
  tlsBusy = true;  // counted busy when it was launched
  tlsFetcher = loop == FetchLoop;
  try {
    loop(*s);
  } catch (...) {
  }
  if (tlsFetcher) {
    std::lock_guard<std::mutex> lock(s->mutex);
    s->fetching = false;
    s->changed.notify_all();
  }
  Leave(*s);
  tlsSession = nullptr;
  tlsFetcher = false;
}

// Starts one thread of the run; false when it could not be started.
bool Launch(const std::shared_ptr<Session>& s, void (*loop)(Session&)) {
  std::lock_guard<std::mutex> lock(s->mutex);
  ++s->active;
  ++s->alive;
  ++s->busy;
  LiveAddFromLibrary(Live::CaptureThread, 1);
  try {
    s->threads.emplace_back([s, loop] { RunThread(s, loop); });
    return true;
  } catch (...) {
    --s->active;
    --s->alive;
    --s->busy;
    LiveAddFromLibrary(Live::CaptureThread, -1);
    return false;
  }
}

std::size_t WorkerCount(const CaptureTemplate& t) {
  if (t.settings.maxParallelTasks > 0) return static_cast<std::size_t>(t.settings.maxParallelTasks);
  return std::max(1u, std::thread::hardware_concurrency());
}

// The run of the router (the one that has not ended, else the last one).
std::shared_ptr<Session> CurrentRun(COrvellaRouter::Impl& impl, bool orEnded) {
  std::lock_guard<std::mutex> lock(impl.mutex);
  if (impl.session || !orEnded) return impl.session;
  return impl.endedSession;
}

}  // namespace

void EndCapturingForGood(COrvellaRouter::Impl& impl) {
  const std::shared_ptr<Session> s = CurrentRun(impl, false);
  if (s) {
    RequestStop(*s, false);
    WaitForEnd(*s);
    bool end = false;
    {
      std::lock_guard<std::mutex> lock(s->mutex);
      // On a thread of the run the others have left (or wait to be
      // joined): this one ends the run.
      end = OwnThread(*s) && !s->endClaimed;
      if (end) s->endClaimed = true;
    }
    if (end) EndRunAndTell(*s);
  }
  std::shared_ptr<Session> runs[2];
  {
    std::lock_guard<std::mutex> lock(impl.mutex);
    runs[0] = std::move(impl.session);
    runs[1] = std::move(impl.endedSession);
  }
  for (const std::shared_ptr<Session>& run : runs)
    if (run) run->routerGone = true;
  for (const std::shared_ptr<Session>& run : runs) Reap(run);
}

}  // namespace internal

using internal::Session;

int COrvellaRouter::StartCapturing(const char* templateName, bool waitForThreadExit, char* errorMsgBuffer,
                                   int errorMsgBufferLen) {
  Impl& impl = *impl_;
  const auto refuse = [&](int code, const std::string& message) {
    internal::WriteMessage(errorMsgBuffer, errorMsgBufferLen, message);
    return code;
  };
  const char* const kRunning = "Capturing has already started: stop it before starting again.";
  {
    std::lock_guard<std::mutex> lock(impl.mutex);
    if (impl.session) return refuse(EC_CALL_REJECTED_WHEN_CAPTURING, kRunning);
    if (impl.input == nullptr)
      return refuse(EC_NO_IMAGE_SOURCE, "No image source has been set: set an input before starting to capture.");
  }
  internal::CaptureTemplate t;
  std::string message;
  const int code = impl.Resolve(templateName, &t, &message);
  if (code != EC_OK) return refuse(code, message);

  std::shared_ptr<Session> s, ended;
  try {
    std::lock_guard<std::mutex> lock(impl.mutex);
    if (impl.session) return refuse(EC_CALL_REJECTED_WHEN_CAPTURING, kRunning);
    if (impl.input == nullptr)
      return refuse(EC_NO_IMAGE_SOURCE, "No image source has been set: set an input before starting to capture.");
    s = std::make_shared<Session>(this, &impl, impl.input, internal::WorkerCount(t));
    impl.session = s;
    ended = std::move(impl.endedSession);
    impl.capturingTemplate = t.name;
    impl.state = CS_STARTED;
  } catch (const std::bad_alloc&) {
    return refuse(EC_NO_MEMORY, "Not enough memory to start capturing.");
  }
  internal::Reap(ended);

  // On this thread, before the run's threads are made: a stop from these
  // callbacks lets the threads end as soon as they are made.
  using internal::Shielded;
  const internal::Session* const outerStart = internal::tlsStarting;
  internal::tlsStarting = s.get();
  const auto always = [] { return true; };
  Shielded([&] {
    internal::ForEachRegistered(
        impl, &Impl::filters, [](CCapturedResultFilter* f) { Shielded([&] { f->ClearStatus(); }); }, always);
  });
  Shielded([&] { s->input->StartFetching(); });
  Shielded([&] { internal::ReportState(impl, CS_STARTED, nullptr); });
  internal::tlsStarting = outerStart;

  const bool fetcher = internal::Launch(s, internal::FetchLoop);
  std::size_t workers = 0;
  for (std::size_t i = 0, n = internal::WorkerCount(t); i < n; ++i)
    if (internal::Launch(s, internal::WorkLoop)) ++workers;
  bool end = false;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!fetcher) s->fetching = false;
    if (workers == 0) {
      s->stopRequested = true;
      s->dropRemaining = true;
    }
    s->launching = false;
    s->changed.notify_all();
    end = internal::ClaimEnd(*s);
  }
  if (end) internal::EndRunAndTell(*s);  // every thread has left already
  if (waitForThreadExit) {
    internal::WaitForEnd(*s);
    internal::Reap(s);
  }
  if (workers == 0) return refuse(EC_UNKNOWN, "The capturing threads could not be started.");
  internal::WriteMessage(errorMsgBuffer, errorMsgBufferLen, "Successful.");
  return EC_OK;
}

void COrvellaRouter::StopCapturing(bool waitForRemainingTasks, bool waitForThreadExit) {
  const std::shared_ptr<Session> s = internal::CurrentRun(*impl_, waitForThreadExit);
  if (!s) return;
  internal::RequestStop(*s, waitForRemainingTasks);
  if (!waitForThreadExit) return;
  internal::WaitForEnd(*s);
  if (!internal::OwnThread(*s)) internal::Reap(s);
}

void COrvellaRouter::PauseCapturing() {
  const std::shared_ptr<Session> s = internal::CurrentRun(*impl_, false);
  if (!s) return;
  bool report = false;
  {
    std::unique_lock<std::mutex> lock(s->mutex);
    if (s->stopRequested || s->paused || s->endClaimed) return;
    s->paused = true;
    const bool wasBusy = internal::tlsBusy;
    internal::Rest(*s);
    s->changed.wait(lock, [&] { return s->busy == 0 || !s->paused || s->stopRequested; });
    if (wasBusy) internal::Work(*s);
    report = s->paused && !s->stopRequested && !s->pauseReported;
    if (report) s->pauseReported = true;
  }
  if (!report) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->state = CS_PAUSED;
  }
  internal::Shielded([&] { internal::ReportState(*impl_, CS_PAUSED, nullptr); });
}

void COrvellaRouter::ResumeCapturing() {
  const std::shared_ptr<Session> s = internal::CurrentRun(*impl_, false);
  if (!s) return;
  {
    std::lock_guard<std::mutex> lock(s->mutex);
    if (!s->paused || s->resuming) return;
    if (!s->pauseReported) {  // a pause still waiting for the threads: it is called off
      s->paused = false;
      s->changed.notify_all();
      return;
    }
    s->resuming = true;
  }
  // CS_RESUMED before the threads go on, so that it comes before whatever
  // they report (the run's end included).
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->state = CS_RESUMED;
  }
  internal::Shielded([&] { internal::ReportState(*impl_, CS_RESUMED, nullptr); });
  std::lock_guard<std::mutex> lock(s->mutex);
  s->paused = false;
  s->pauseReported = false;
  s->resuming = false;
  s->changed.notify_all();
}

}  // namespace orv
}  // namespace veltrane
