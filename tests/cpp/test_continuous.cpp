// Continuous capturing: images from a source through the fetch thread and
// the workers to filters and receivers, the order of the state changes,
// pause, resume and stop in all their forms, callbacks that drive the
// router from inside (on the router's threads and on the caller's), stops
// from other threads, routers destroyed while capturing, and many short
// runs at once. Every test is guarded by a watchdog.
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../sdk/src/router/router_internal.h"
#include "continuous_support.h"

using capture_support::Expected;
using capture_support::FixturePath;
using capture_support::Symbol;
using continuous_support::BufferSource;
using continuous_support::ErrorLog;
using continuous_support::IdOf;
using continuous_support::ListSource;
using continuous_support::Live;
using continuous_support::Recorder;
using continuous_support::SourceLog;
using continuous_support::StateLog;
using continuous_support::TaggedImage;
using continuous_support::WaitUntil;
using continuous_support::Watchdog;
using veltrane::basic_structures::CCapturedResultItem;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::COriginalImageResultItem;
using veltrane::orv::CCapturedResult;
using veltrane::orv::CCapturedResultFilter;
using veltrane::orv::CCapturedResultReceiver;
using veltrane::orv::COrvellaRouter;
using veltrane::orv::CPresetTemplate;
using veltrane::orv::RouterInternals;
using veltrane::vtsl::CBarcodeResultItem;
using veltrane::vtsl::CDecodedBarcodesResult;

namespace {

using namespace std::chrono_literals;

// Several tests lean on the length and content of this list. The receiver-base test runs six
// images and expects decoded barcodes for five, because exactly one entry, blank.png, has none.
// The last part of the destruction test indexes entries 0 to 5 directly. Adding or removing a file
// means going through those numbers again.
const std::vector<std::string> kFiles = {"qr.png", "datamatrix.png", "code128.png",
                                         "ean13.png", "blank.png",      "several.png"};

class ContinuousTest : public capture_support::LiveObjectsTest {
 protected:
  void SetUp() override {
    LiveObjectsTest::SetUp();
    // The count is taken before the router exists, so it is a baseline and not assumed to be zero.
    // The later checks compare with it to tell whether this test's capture threads are gone.
    threads_ = Live("CaptureThread");
    router = std::make_unique<COrvellaRouter>();
  }
  void TearDown() override {
    router.reset();  // stops and joins; its kept images go with it
    // Polled, not compared once, because a capture thread can outlive its router for a moment: one
    // that deletes the router from its own callback is not joined and ends by itself.
    EXPECT_TRUE(WaitUntil([&] { return Live("CaptureThread") == threads_; })) << "capture threads left running";
    LiveObjectsTest::TearDown();
  }

  // The router captures from source, with the recorder and the logs.
  void Wire(veltrane::basic_structures::CImageSourceAdapter* source) {
    // A failing ASSERT here leaves only Wire, not the calling test. The router is given plain
    // addresses, and TearDown resets it after the test body's locals are gone, so a test must end
    // its run before its source leaves scope.
    ASSERT_EQ(router->SetInput(source), EC_OK);
    ASSERT_EQ(router->AddResultReceiver(&recorder), EC_OK);
    ASSERT_EQ(router->AddCaptureStateListener(&states), EC_OK);
    ASSERT_EQ(router->AddImageSourceStateListener(&sourceStates), EC_OK);
  }

  int Start(const char* templateName = "", bool wait = false, std::string* message = nullptr) {
    char buffer[1024] = {};
    // The buffer is zero-filled and the call is told of 1023 of its 1024 bytes, so the last byte
    // stays zero and the text can be read as a C string whatever is written before it.
    const int code = router->StartCapturing(templateName, wait, buffer, sizeof buffer - 1);
    if (message != nullptr) *message = buffer;
    return code;
  }

  // The state log is not cleared between runs, so the number is cumulative: after a second run on
  // the same log the caller passes 2, since 1 would be met at once by the first run's end.
  bool Stopped(int runs = 1) {
    return WaitUntil([&] { return states.Count(CS_STOPPED) >= runs; });
  }

  // Every image of the source has its fixture's barcodes.
  void ExpectEveryImage(const ListSource& source) {
    std::lock_guard<std::mutex> lock(recorder.mutex);
    // The size check finds missing images. The loop below looks only at what arrived, and would
    // pass on an empty map.
    EXPECT_EQ(static_cast<int>(recorder.symbols.size()), source.Count());
    for (const auto& [id, symbols] : recorder.symbols) {
      SCOPED_TRACE(testing::Message() << "image " << id << ": " << source.FileOf(id));
      EXPECT_EQ(symbols, Expected(source.FileOf(id)));
    }
  }

  Watchdog watchdog_;  // first: it guards the members' ends too
  long threads_ = 0;
  Recorder recorder;
  StateLog states;
  SourceLog sourceStates;
  // Declared after the recorder and the logs, so it is destroyed before them even without
  // TearDown. It holds their addresses and can call them until its threads have stopped.
  std::unique_ptr<COrvellaRouter> router;
};

// A receiver slow enough that the queue fills and callbacks overlap.
void Slow(Recorder& r, std::chrono::milliseconds each) {
  // The delay is captured by value because the action runs on the workers long after this function
  // has returned.
  r.action = [each](CCapturedResult*) { std::this_thread::sleep_for(each); };
}

// --- the main road -----------------------------------------------------------------------

TEST_F(ContinuousTest, CapturesEveryImageOfTheSourceOnSeveralThreads) {
  ListSource source(kFiles, 24);
  Wire(&source);
  // At 10 ms for each of 24 images, a single worker would sleep 240 ms in callbacks. That leaves
  // time for a second worker to take a share, which the two checks at the end need.
  Slow(recorder, 10ms);
  std::string message;
  EXPECT_EQ(Start("", true, &message), EC_OK);
  EXPECT_EQ(message, "Successful.");
  // Waiting for the end: every callback has been made when the call returns.
  EXPECT_EQ(states.States(), std::vector<int>({CS_STARTED, CS_STOPPED}));
  EXPECT_EQ(sourceStates.States(), std::vector<int>({ISS_EXHAUSTED}));
  EXPECT_EQ(Live("CaptureThread"), threads_) << "the threads were joined";
  EXPECT_EQ(source.starts.load(), 1);
  EXPECT_EQ(source.stops.load(), 1);
  ExpectEveryImage(source);
  // The thread set is read without the recorder's lock, which is fine here because the waiting
  // start has returned and the capture threads were found joined above.
  EXPECT_GE(recorder.threads.size(), 2u) << "results from more than one worker";
  EXPECT_GE(recorder.mostInside.load(), 2) << "callbacks ran at the same time";
}

TEST_F(ContinuousTest, WorkersFollowTheTemplatesParallelTasks) {
  struct Case {
    int tasks;
    std::size_t most;
  };
  for (const Case c : {Case{1, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.tasks);
    SimplifiedOrvellaSettings s;
    ASSERT_EQ(router->GetSimplifiedSettings(CPresetTemplate::PT_READ_BARCODES, &s), EC_OK);
    s.maxParallelTasks = c.tasks;
    // The task count is written back into the template on the fixture's router, and the start
    // below names that same template. The second round overwrites the 1 of the first with 3.
    ASSERT_EQ(router->UpdateSettings(CPresetTemplate::PT_READ_BARCODES, &s), EC_OK);
    ListSource source(kFiles, 12);
    Recorder r;
    Slow(r, 5ms);
    ASSERT_EQ(router->SetInput(&source), EC_OK);
    ASSERT_EQ(router->AddResultReceiver(&r), EC_OK);
    EXPECT_EQ(Start(CPresetTemplate::PT_READ_BARCODES, true), EC_OK);
    // The recorder lives for one round but the router for the whole test, so it is taken off
    // before it goes out of scope. Otherwise the next round would call a dead object.
    router->RemoveResultReceiver(&r);
    EXPECT_EQ(r.count.load(), 12);
    // These are upper bounds, not exact counts: a worker may find no image left for it. With one
    // task the bound is still strict, as one thread and no overlapping callbacks are all it
    // allows.
    EXPECT_LE(r.threads.size(), c.most);
    EXPECT_LE(static_cast<std::size_t>(r.mostInside.load()), c.most);
  }
}

TEST_F(ContinuousTest, RefusedStarts) {
  std::string message;
  // This has to come before Wire, while the router still has no input.
  EXPECT_EQ(Start("", false, &message), EC_NO_IMAGE_SOURCE);
  EXPECT_EQ(message, "No image source has been set: set an input before starting to capture.");
  ListSource source(kFiles, 200);
  Wire(&source);
  struct Case {
    const char* name;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"NoSuchTemplate", EC_TEMPLATE_NAME_INVALID, "The template \"NoSuchTemplate\" does not exist."},
      {CPresetTemplate::PT_RECOGNIZE_TEXT_LINES, EC_MODULE_NOT_FOUND,
       "The stand-in SDK has no text line recognition engine."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Start(c.name, false, &message), c.code) << c.name;
    EXPECT_EQ(message, c.message);
  }
  EXPECT_TRUE(states.States().empty()) << "a refused start reports nothing";
  // The template is checked before the source is touched: neither refusal has called the source's
  // start.
  EXPECT_EQ(source.starts.load(), 0);

  // 200 images at 2 ms each make 400 ms of sleeping, shared among the workers. The run is meant to
  // be still going while the second start and the change of input are refused.
  Slow(recorder, 2ms);
  ASSERT_EQ(Start(), EC_OK);
  EXPECT_EQ(Start("", false, &message), EC_CALL_REJECTED_WHEN_CAPTURING);
  EXPECT_EQ(message, "Capturing has already started: stop it before starting again.");
  ListSource other(kFiles, 1);
  EXPECT_EQ(router->SetInput(&other), EC_CALL_REJECTED_WHEN_CAPTURING);
  // The refused SetInput must also leave the old input in place, not just return an error.
  EXPECT_EQ(router->GetInput(), &source);
  router->StopCapturing(false, true);
  EXPECT_EQ(states.States(), std::vector<int>({CS_STARTED, CS_STOPPED}));
  EXPECT_EQ(router->SetInput(&other), EC_OK) << "allowed once stopped";
}

// --- what receivers and filters are shown ------------------------------------------------

// Records the sub-results the receiver base hands on, and on which thread.
class SubResultRecorder : public CCapturedResultReceiver {
 public:
  explicit SubResultRecorder(unsigned int mask) { observedResultItemTypes = mask; }
  void OnCapturedResultReceived(CCapturedResult* result) override {
    {
      // The lock ends with this block, before the base is called. The base calls the handlers
      // below on this same thread and they take the same mutex, which is not recursive, so holding
      // it across the call would deadlock.
      std::lock_guard<std::mutex> lock(mutex);
      thread[IdOf(result)] = std::this_thread::get_id();
    }
    CCapturedResultReceiver::OnCapturedResultReceived(result);  // the base hands on
  }
  void OnOriginalImageResultReceived(COriginalImageResultItem* item) override {
    std::lock_guard<std::mutex> lock(mutex);
    const int id = item->GetImageData()->GetImageTag()->GetImageId();
    ++originals[id];
    // If a sub-result came without its whole result, thread[id] would be created as an id that
    // stands for no thread. The comparison then fails, so that case clears the flag too.
    sameThread = sameThread && thread[id] == std::this_thread::get_id();
  }
  void OnDecodedBarcodesReceived(CDecodedBarcodesResult* result) override {
    std::lock_guard<std::mutex> lock(mutex);
    const int id = IdOf(result);
    decoded[id] = capture_support::Symbols(result);
    sameThread = sameThread && thread[id] == std::this_thread::get_id();
  }

  std::mutex mutex;
  std::map<int, std::thread::id> thread;
  std::map<int, int> originals;
  std::map<int, std::vector<Symbol>> decoded;
  bool sameThread = true;
};

TEST_F(ContinuousTest, TheReceiverBaseHandsOnTheKindsItObserves) {
  struct Case {
    const char* name;
    unsigned int mask;
    bool originals;
    bool barcodes;
  };
  const Case cases[] = {{"every kind", 0xFFFFFFFFu, true, true},
                        {"barcodes", CRIT_BARCODE, false, true},
                        {"original images", CRIT_ORIGINAL_IMAGE, true, false},
                        {"text lines", CRIT_TEXT_LINE, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SubResultRecorder r(c.mask);
    ListSource source(kFiles, 6);
    ASSERT_EQ(router->SetInput(&source), EC_OK);
    ASSERT_EQ(router->AddResultReceiver(&r), EC_OK);
    ASSERT_EQ(Start("", true), EC_OK);  // Default: original images too
    ASSERT_EQ(router->RemoveResultReceiver(&r), EC_OK);
    // The mask limits what the base hands on, not the whole result. Even the text-line case, which
    // gets no sub-results at all, receives all six.
    EXPECT_EQ(r.thread.size(), 6u);
    EXPECT_EQ(r.GetObservedResultItemTypes(), c.mask);
    EXPECT_TRUE(r.sameThread) << "sub-results on the thread of their result";
    EXPECT_EQ(r.originals.size(), c.originals ? 6u : 0u);
    for (const auto& [id, n] : r.originals) EXPECT_EQ(n, 1) << id;
    if (!c.barcodes) {
      EXPECT_TRUE(r.decoded.empty());
      continue;
    }
    // The blank image has no barcodes, so no decoded-barcodes call.
    EXPECT_EQ(r.decoded.size(), 5u);
    // The ids are looked up through the source because the workers may deliver the images in any
    // order.
    for (const auto& [id, symbols] : r.decoded) EXPECT_EQ(symbols, Expected(source.FileOf(id))) << id;
  }
}

// A filter that takes the QR codes out, and says what it saw in order.
class NoQrFilter : public CCapturedResultFilter {
 public:
  explicit NoQrFilter(std::vector<std::string>* events, std::mutex* mutex) : events_(events), mutex_(mutex) {}
  void OnOriginalImageResultReceived(COriginalImageResultItem* item) override {
    Log("filter original " + std::to_string(item->GetImageData()->GetImageTag()->GetImageId()));
  }
  void OnDecodedBarcodesReceived(CDecodedBarcodesResult* result) override {
    Log("filter barcodes " + std::to_string(IdOf(result)));
    // The QR items are gathered first and removed afterwards. Removing inside the index loop would
    // shift the items behind: with QR codes at 0 and 1, taking out 0 moves the second to 0 while
    // the index goes on to 1, and it would be missed.
    std::vector<const CBarcodeResultItem*> qr;
    for (int i = 0; i < result->GetItemsCount(); ++i)
      if (result->GetItem(i)->GetFormat() == BF_QR_CODE) qr.push_back(result->GetItem(i));
    for (const CBarcodeResultItem* item : qr) EXPECT_EQ(result->RemoveItem(item), EC_OK);
  }
  void ClearStatus() override { ++clears; }
  void Init(COrvellaRouter* router) override {
    // The base is initialised first; Router() reads the pointer back through the base's
    // GetRouter(), and the test compares it with the router the filter was added to.
    CCapturedResultFilter::Init(router);
    ++inits;
  }
  COrvellaRouter* Router() const { return GetRouter(); }
  void SetMask(unsigned int mask) { filteredResultItemTypes = mask; }

  int clears = 0, inits = 0;

 private:
  // The mutex belongs to the test and is shared with the receiver's action. Filter and receiver
  // calls from several workers therefore land in one list whose order can be compared.
  void Log(const std::string& event) {
    std::lock_guard<std::mutex> lock(*mutex_);
    events_->push_back(event);
  }
  std::vector<std::string>* events_;
  std::mutex* mutex_;
};

TEST_F(ContinuousTest, FiltersComeFirstAndWhatTheyTakeOutIsGone) {
  std::vector<std::string> events;
  std::mutex mutex;
  NoQrFilter filter(&events, &mutex);
  EXPECT_EQ(filter.GetFilteredResultItemTypes(), 0x7Fu) << "every kind at first";
  EXPECT_EQ(router->AddResultFilter(&filter), EC_OK);
  // Init is called by AddResultFilter itself, before any capturing starts.
  EXPECT_EQ(filter.inits, 1);
  EXPECT_EQ(filter.Router(), router.get());
  recorder.action = [&](CCapturedResult* r) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back("receiver " + std::to_string(IdOf(r)));
  };
  ListSource source({"qr.png", "several.png", "code128.png"}, 3);
  Wire(&source);
  ASSERT_EQ(Start("", true), EC_OK);
  EXPECT_EQ(filter.clears, 1) << "the filter's status is cleared at the start";
  for (int id = 0; id < 3; ++id) {
    SCOPED_TRACE(id);
    // A missing event gives events.size() as its position. Once the receiver's event is known to
    // exist, a missing filter event would sit after it and fail one of the two order checks. Order
    // is compared within one image only, as different images may interleave.
    const auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    const auto original = at("filter original " + std::to_string(id));
    const auto barcodes = at("filter barcodes " + std::to_string(id));
    const auto received = at("receiver " + std::to_string(id));
    ASSERT_LT(received, static_cast<long>(events.size()));
    EXPECT_LT(original, barcodes);
    EXPECT_LT(barcodes, received);
  }
  // The QR codes are gone from what the receiver saw.
  std::vector<Symbol> several;
  for (const Symbol& s : Expected("several.png"))
    if (s.first != "QR_CODE") several.push_back(s);
  std::lock_guard<std::mutex> lock(recorder.mutex);
  // The index operator creates an empty entry for an absent id, so this alone would not prove that
  // a result came. The loop above already did: a result whose barcodes were all taken out still
  // reaches the receiver.
  EXPECT_TRUE(recorder.symbols[0].empty());
  EXPECT_EQ(recorder.symbols[1], several);
  EXPECT_EQ(recorder.symbols[2], Expected("code128.png"));
}

TEST_F(ContinuousTest, AFilterIsShownOnlyTheKindsItFilters) {
  std::vector<std::string> events;
  std::mutex mutex;
  NoQrFilter filter(&events, &mutex);
  filter.SetMask(CRIT_BARCODE);
  ASSERT_EQ(router->AddResultFilter(&filter), EC_OK);
  ListSource source({"qr.png"}, 2);
  Wire(&source);
  ASSERT_EQ(Start("", true), EC_OK);
  // The two images may be handled by different workers, so the order of their events is not fixed.
  // Sorting makes the comparison exact while still catching any additional event, such as one for
  // an original image.
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, std::vector<std::string>({"filter barcodes 0", "filter barcodes 1"}));
}

TEST_F(ContinuousTest, BadImagesGoToTheErrorListenerAndCapturingGoesOn) {
  // Images 1 and 3 have no pixels; the others are fixtures.
  class MixedSource : public ListSource {
   public:
    MixedSource() : ListSource({"qr.png"}, 5) {}
    CImageData* GetImage() override {
      CImageData* image = ListSource::GetImage();
      if (image != nullptr && image->GetImageTag()->GetImageId() % 2 == 1) {
        // The replacement is built before the delete because its tag is read from the image being
        // replaced. It keeps the id, so ids 1 and 3 become the bad images among 0 to 4, while the
        // base still does the counting.
        CImageData* empty = new CImageData(0, nullptr, 10, 10, 10, IPF_GRAYSCALED, 0, image->GetImageTag());
        delete image;
        return empty;
      }
      return image;
    }
  } source;
  ErrorLog errors;
  // The error listener is set on the source, not on the router, although the errors checked below
  // come from capturing the images.
  source.SetErrorListener(&errors);
  Wire(&source);
  ASSERT_EQ(Start("", true), EC_OK);
  // What a single capture of such an image says.
  CImageData empty(0, nullptr, 10, 10, 10, IPF_GRAYSCALED);
  // The expected code and message are taken from a direct capture and not written out here, so the
  // test demands that both ways agree, whatever the wording is.
  auto single = capture_support::Hold(router->Capture(&empty, ""));
  ASSERT_NE(single->GetErrorCode(), EC_OK);
  ASSERT_EQ(errors.errors.size(), 2u);
  for (const auto& [code, message] : errors.errors) {
    EXPECT_EQ(code, single->GetErrorCode());
    EXPECT_EQ(message, single->GetErrorString());
  }
  std::lock_guard<std::mutex> lock(recorder.mutex);
  EXPECT_EQ(recorder.symbols.size(), 3u) << "no result for a bad image";
  for (int id : {0, 2, 4}) EXPECT_EQ(recorder.symbols[id], Expected("qr.png")) << id;
}

// --- pause, resume, stop -----------------------------------------------------------------

// Feeds a buffer source with fixture images until told to stop.
class Feeder {
 public:
  explicit Feeder(BufferSource& source, std::chrono::milliseconds gap = 0ms) : source_(source) {
    // The thread is started in the constructor's body, when all members, done_ and source_ among
    // them, are already initialised. The loop reads them from its first step.
    thread_ = std::thread([this, gap] {
      for (int id = 0; !done_; ++id) {
        auto image = TaggedImage(kFiles[static_cast<std::size_t>(id) % kFiles.size()], id);
        source_.Add(image.get());
        ++added;
        std::this_thread::sleep_for(gap);
      }
    });
  }
  // Both steps must come before the join. A thread blocked in Add on a full buffer cannot look at
  // done_, so setting the flag alone could leave the join waiting for ever.
  ~Feeder() {
    done_ = true;
    source_.SetBufferOverflowProtectionMode(BOPM_UPDATE);  // a waiting add goes on
    thread_.join();
  }
  std::atomic<int> added{0};

 private:
  BufferSource& source_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST_F(ContinuousTest, PauseParksTheWorkersAndResumeLetsThemGo) {
  BufferSource source;
  source.SetMaxImageCount(4);
  Wire(&source);
  Slow(recorder, 2ms);
  // Declared after the source and so destroyed before it: the feeding thread is joined while the
  // buffer it writes to still exists.
  Feeder feeder(source);
  ASSERT_EQ(Start(), EC_OK);
  ASSERT_TRUE(WaitUntil([&] { return recorder.count >= 3; }));

  router->PauseCapturing();  // returns once the workers are parked
  EXPECT_EQ(RouterInternals::State(*router), CS_PAUSED);
  // Read after the pause has returned, when no worker is in a callback, so the number must stand
  // still until the resume. The 150 ms below are many times the receiver's 2 ms, enough for a
  // worker that kept going to show itself.
  const int atPause = recorder.count;
  EXPECT_EQ(recorder.inside.load(), 0) << "no callback runs while paused";
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(recorder.count.load(), atPause) << "results while paused";
  EXPECT_EQ(source.GetImageCount(), 4) << "the feeder waits for room while the router is paused";
  router->PauseCapturing();  // paused already: nothing

  router->ResumeCapturing();
  EXPECT_EQ(RouterInternals::State(*router), CS_RESUMED);
  router->ResumeCapturing();  // not paused: nothing
  EXPECT_TRUE(WaitUntil([&] { return recorder.count > atPause + 3; })) << "no results after resuming";

  router->StopCapturing(true, true);
  router->StopCapturing(true, true);  // stopped already: nothing
  router->PauseCapturing();
  router->ResumeCapturing();
  // Three pauses, three resumes and two stops were called, yet each state appears once: a call
  // that changes nothing is not reported, and pausing or resuming a stopped router leaves it
  // stopped.
  EXPECT_EQ(states.States(), std::vector<int>({CS_STARTED, CS_PAUSED, CS_RESUMED, CS_STOPPED}));
  EXPECT_EQ(RouterInternals::State(*router), CS_STOPPED);
}

TEST_F(ContinuousTest, APausedRunDoesNotEndUntilResumed) {
  // One worker and a slow receiver: the pause comes while images are left.
  SimplifiedOrvellaSettings s;
  ASSERT_EQ(router->GetSimplifiedSettings(CPresetTemplate::PT_DEFAULT, &s), EC_OK);
  s.maxParallelTasks = 1;
  ASSERT_EQ(router->UpdateSettings(CPresetTemplate::PT_DEFAULT, &s), EC_OK);
  ListSource source(kFiles, 3);
  Wire(&source);
  Slow(recorder, 30ms);
  ASSERT_EQ(Start(), EC_OK);
  ASSERT_TRUE(WaitUntil([&] { return recorder.count >= 1; }));
  router->PauseCapturing();
  // All three images need about 90 ms of callbacks on the one worker, so after another 100 ms a
  // run that the pause did not hold would have finished.
  std::this_thread::sleep_for(100ms);
  // Pausing holds the workers, not the fetching: the rest of the source is still taken and waits
  // in the router.
  EXPECT_EQ(source.Fetched(), source.Count()) << "the source is exhausted";
  EXPECT_EQ(states.States(), std::vector<int>({CS_STARTED, CS_PAUSED})) << "the run ended while paused";
  // This guards the test itself. Had all three images been done before the pause, there would be
  // nothing left to hold the run open and the state check would prove little.
  EXPECT_LT(recorder.count.load(), 3);
  router->ResumeCapturing();
  EXPECT_TRUE(Stopped());
  EXPECT_EQ(states.States(), std::vector<int>({CS_STARTED, CS_PAUSED, CS_RESUMED, CS_STOPPED}));
  EXPECT_EQ(recorder.count.load(), 3);
}

TEST_F(ContinuousTest, AnEmptySourceIsReportedOnceEachTimeAndItsEndEndsTheRun) {
  BufferSource source;
  Wire(&source);
  ASSERT_EQ(Start(), EC_OK);
  ASSERT_TRUE(WaitUntil([&] { return sourceStates.States().size() == 1; }));
  std::this_thread::sleep_for(50ms);  // the fetch thread asks again and again meanwhile
  EXPECT_EQ(sourceStates.States(), std::vector<int>({ISS_BUFFER_EMPTY}));
  auto image = TaggedImage("qr.png", 0);
  source.Add(image.get());
  ASSERT_TRUE(WaitUntil([&] { return recorder.count == 1; }));
  // The second report has to be seen before the source is closed. Closing earlier could let the
  // fetch thread go from the image straight to the end, and the list would lack the second
  // ISS_BUFFER_EMPTY.
  ASSERT_TRUE(WaitUntil([&] { return sourceStates.States().size() == 2; }));
  source.open = false;
  EXPECT_TRUE(Stopped()) << "the run did not end with its source";
  EXPECT_EQ(sourceStates.States(), std::vector<int>({ISS_BUFFER_EMPTY, ISS_BUFFER_EMPTY, ISS_EXHAUSTED}));
  EXPECT_EQ(states.States(), std::vector<int>({CS_STARTED, CS_STOPPED}));
}

TEST_F(ContinuousTest, StopFinishesOrDropsWhatWasTakenAndWaitsOrNot) {
  struct Case {
    bool finish;
    bool wait;
  };
  int runs = 0;
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "finish " << c.finish << ", wait " << c.wait);
    ListSource source(kFiles, 60);
    Recorder r;
    Slow(r, 10ms);
    ASSERT_EQ(router->SetInput(&source), EC_OK);
    ASSERT_EQ(router->AddResultReceiver(&r), EC_OK);
    // The same listener is added in all four rounds and never removed, while the counts below
    // expect one call for each change. Adding a listener that is already there must not make it be
    // called twice.
    ASSERT_EQ(router->AddCaptureStateListener(&states), EC_OK);
    ASSERT_EQ(Start(), EC_OK);
    ++runs;
    ASSERT_TRUE(WaitUntil([&] { return r.count >= 2; }));
    router->StopCapturing(c.finish, c.wait);
    if (c.wait) {
      EXPECT_EQ(states.Count(CS_STOPPED), runs) << "stopped when the call returns";
      EXPECT_EQ(Live("CaptureThread"), threads_) << "the threads are gone when the call returns";
    }
    EXPECT_TRUE(Stopped(runs));
    // The rounds that do not wait get their guarantee here. Once the threads are gone no callback
    // can change the counts read below, and the recorder and source may leave scope.
    EXPECT_TRUE(WaitUntil([&] { return Live("CaptureThread") == threads_; }));
    EXPECT_LT(source.Fetched(), source.Count()) << "fetching went on after the stop";
    if (c.finish) {
      EXPECT_EQ(r.count.load(), source.Fetched()) << "a fetched image was not captured";
    } else {
      // Not strictly less: when dropping, there may happen to be nothing waiting at the moment of
      // the stop.
      EXPECT_LE(r.count.load(), source.Fetched());
    }
    EXPECT_EQ(source.stops.load(), 1);
    ASSERT_EQ(router->RemoveResultReceiver(&r), EC_OK);
  }
  EXPECT_EQ(states.Count(CS_STARTED), runs);
}

// --- callbacks that drive the router ----------------------------------------------------

TEST_F(ContinuousTest, ReceiversDriveTheRouterFromTheWorkerThreads) {
  struct Case {
    const char* name;
    // Runs once, inside the receiver's callback on a worker thread.
    std::function<void(COrvellaRouter&, Recorder& second, std::vector<std::thread>& helpers)> act;
    std::vector<int> states;
  };
  const std::vector<int> plain = {CS_STARTED, CS_STOPPED};
  const Case cases[] = {
      {"pause, resumed from another thread",
       [](COrvellaRouter& r, Recorder&, std::vector<std::thread>& helpers) {
         // A pause normally returns once the workers are parked, but this worker is inside its own
         // callback and cannot park yet. The call must therefore return without waiting for it,
         // and the worker parks afterwards until the helper resumes.
         r.PauseCapturing();
         helpers.emplace_back([&r] {
           std::this_thread::sleep_for(20ms);
           r.ResumeCapturing();
         });
       },
       {CS_STARTED, CS_PAUSED, CS_RESUMED, CS_STOPPED}},
      {"pause and resume",
       [](COrvellaRouter& r, Recorder&, auto&) {
         r.PauseCapturing();
         r.ResumeCapturing();
       },
       {CS_STARTED, CS_PAUSED, CS_RESUMED, CS_STOPPED}},
      {"resume", [](COrvellaRouter& r, Recorder&, auto&) { r.ResumeCapturing(); }, plain},
      {"stop", [](COrvellaRouter& r, Recorder&, auto&) { r.StopCapturing(true, false); }, plain},
      {"stop, waiting", [](COrvellaRouter& r, Recorder&, auto&) { r.StopCapturing(true, true); }, plain},
      {"stop, dropping, waiting", [](COrvellaRouter& r, Recorder&, auto&) { r.StopCapturing(false, true); },
       plain},
      {"another receiver for this one",
       [](COrvellaRouter& r, Recorder& second, auto&) {
         EXPECT_EQ(r.AddResultReceiver(&second), EC_OK);
       },
       plain},
      {"a capture with the same router",
       [](COrvellaRouter& r, Recorder&, auto&) {
         auto result = capture_support::Hold(r.Capture(FixturePath("ean13.png").c_str(), ""));
         EXPECT_EQ(capture_support::Symbols(result.get()), Expected("ean13.png"));
       },
       plain},
      {"a start", [](COrvellaRouter& r, Recorder&, auto&) { EXPECT_EQ(r.StartCapturing(), EC_CALL_REJECTED_WHEN_CAPTURING); },
       plain},
      {"a switch of template",
       [](COrvellaRouter& r, Recorder&, auto&) {
         EXPECT_EQ(r.SwitchCapturingTemplate(CPresetTemplate::PT_READ_BARCODES), EC_OK);
       },
       plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = std::make_unique<COrvellaRouter>();
    ListSource source(kFiles, 16);
    Recorder first, second;
    StateLog log;
    std::vector<std::thread> helpers;
    std::atomic<bool> done{false};
    first.action = [&](CCapturedResult*) {
      std::this_thread::sleep_for(1ms);
      // Several callbacks can be here at once and read the same count of 2. The exchange lets the
      // first through and turns the others away, so the action runs once.
      if (first.count == 2 && !done.exchange(true)) {
        c.act(*r, second, helpers);
        if (std::strcmp(c.name, "another receiver for this one") == 0) r->RemoveResultReceiver(&first);
      }
    };
    ASSERT_EQ(r->SetInput(&source), EC_OK);
    ASSERT_EQ(r->AddResultReceiver(&first), EC_OK);
    ASSERT_EQ(r->AddCaptureStateListener(&log), EC_OK);
    ASSERT_EQ(r->StartCapturing("", true), EC_OK);
    // Joined before the router is reset below, because the helper holds a reference to it.
    for (std::thread& t : helpers) t.join();
    EXPECT_TRUE(WaitUntil([&] { return log.Count(CS_STOPPED) == 1; }));
    EXPECT_TRUE(done.load());
    EXPECT_EQ(log.States(), c.states);
    // The router is declared first in the round, so without this it would outlive the source,
    // recorders and log whose addresses it holds. It also makes the second recorder's count final.
    r.reset();
    if (std::strcmp(c.name, "another receiver for this one") == 0) {
      // The swap happens at the second of 16 images, which leaves about 14. Asking for 10 allows
      // for results already on their way to the old receiver.
      EXPECT_GE(second.count.load(), 10) << "the receiver added from inside got too little";
    }
  }
}

TEST_F(ContinuousTest, StateListenersDriveTheRouterFromTheCallersThread) {
  ListSource source(kFiles, 400);
  Wire(&source);
  // CS_STARTED comes on the starting thread before any image is fetched.
  states.action = [&](CaptureState s) {
    if (s == CS_STARTED) router->StopCapturing(false, true);  // waits for nothing: no thread is made yet
  };
  EXPECT_EQ(Start("", true), EC_OK);
  EXPECT_EQ(states.States(), std::vector<int>({CS_STARTED, CS_STOPPED}));
  EXPECT_EQ(source.Fetched(), 0);
  EXPECT_EQ(recorder.count.load(), 0);

  states.action = [&](CaptureState s) {
    if (s == CS_STARTED) router->PauseCapturing();
  };
  EXPECT_EQ(Start(), EC_OK);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(recorder.count.load(), 0) << "paused from the start";
  states.action = nullptr;
  router->ResumeCapturing();
  EXPECT_TRUE(WaitUntil([&] { return recorder.count > 0; }));
  router->StopCapturing(false, true);
  // The log runs on across both runs: the first two entries are from the run stopped in its own
  // start, the other four from the run paused in its start.
  EXPECT_EQ(states.States(), std::vector<int>({CS_STARTED, CS_STOPPED, CS_STARTED, CS_PAUSED, CS_RESUMED,
                                               CS_STOPPED}));
}

TEST_F(ContinuousTest, ARunStartedFromTheEndOfTheLast) {
  constexpr int kRuns = 4;
  std::vector<std::unique_ptr<ListSource>> sources;
  for (int i = 0; i < kRuns; ++i) sources.push_back(std::make_unique<ListSource>(kFiles, 3));
  // This is both the number of runs begun and the index of the next source. The test begins with
  // source 0, so the first CS_STOPPED takes source 1 and raises it to 2. The third takes source 3
  // and makes it 4, and the fourth finds 4 >= 4 and starts nothing.
  std::atomic<int> started{1};
  Wire(sources[0].get());
  states.action = [&](CaptureState s) {
    if (s != CS_STOPPED || started >= kRuns) return;
    // On the last thread of the run that ended: the next run.
    EXPECT_EQ(router->SetInput(sources[static_cast<std::size_t>(started)].get()), EC_OK);
    // Raised before the start, because the new run has its own threads and may reach CS_STOPPED,
    // and read this number, before StartCapturing returns here.
    ++started;
    EXPECT_EQ(router->StartCapturing(), EC_OK);
  };
  ASSERT_EQ(Start(), EC_OK);
  EXPECT_TRUE(Stopped(kRuns));
  std::vector<int> expected;
  for (int i = 0; i < kRuns; ++i) expected.insert(expected.end(), {CS_STARTED, CS_STOPPED});
  EXPECT_EQ(states.States(), expected);
  EXPECT_EQ(recorder.count.load(), 3 * kRuns);
}

TEST_F(ContinuousTest, ImageSourceListenersStopFromTheFetchThread) {
  BufferSource source;
  Wire(&source);
  sourceStates.action = [&](ImageSourceState s) {
    // The buffer never gets an image and stays open, so this stop is what ends the run; without it
    // the waiting start would not return. It is called on the fetch thread and so must not wait
    // for that thread. No ISS_EXHAUSTED follows, since the source did not end.
    if (s == ISS_BUFFER_EMPTY) router->StopCapturing(true, true);
  };
  ASSERT_EQ(Start("", true), EC_OK);
  EXPECT_EQ(states.States(), std::vector<int>({CS_STARTED, CS_STOPPED}));
  EXPECT_EQ(sourceStates.States(), std::vector<int>({ISS_BUFFER_EMPTY}));
}

// --- from other threads, and the router's end -----------------------------------------------

TEST_F(ContinuousTest, StopsFromAnotherThreadInManyShortRuns) {
  // The fixed seed gives the same series of delays, from 0 to 14 ms, and of stop forms each time
  // the test is run. Only the thread timing varies.
  std::mt19937 random(7);
  constexpr int kRuns = 30;
  for (int run = 1; run <= kRuns; ++run) {
    ListSource source(kFiles, 20);
    ASSERT_EQ(router->SetInput(&source), EC_OK);
    if (run == 1) {
      ASSERT_EQ(router->AddResultReceiver(&recorder), EC_OK);
      ASSERT_EQ(router->AddCaptureStateListener(&states), EC_OK);
    }
    const int delay = static_cast<int>(random() % 15);
    const bool finish = random() % 2 == 0, wait = random() % 2 == 0;
    ASSERT_EQ(Start(), EC_OK);
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      router->StopCapturing(finish, wait);
    });
    stopper.join();
    ASSERT_TRUE(Stopped(run)) << "run " << run;
    // A stop that did not wait may leave a thread finishing after CS_STOPPED was reported, and the
    // source it could still use ends with this round.
    router->StopCapturing(true, true);  // joins what is left
  }
  EXPECT_EQ(states.Count(CS_STARTED), kRuns);
  EXPECT_EQ(states.Count(CS_STOPPED), kRuns);
}

TEST_F(ContinuousTest, ARouterDestroyedWhileCapturing) {
  // From the main thread, while the workers are inside callbacks.
  {
    ListSource source(kFiles, 100);
    Wire(&source);
    Slow(recorder, 5ms);
    ASSERT_EQ(Start(), EC_OK);
    ASSERT_TRUE(WaitUntil([&] { return recorder.count >= 3; }));
    // The fixture's pointer is null after this, so the reset in TearDown does nothing.
    router.reset();
    EXPECT_EQ(Live("CaptureThread"), threads_) << "the destructor joins";
    EXPECT_EQ(states.States(), std::vector<int>({CS_STARTED, CS_STOPPED}));
    const int atEnd = recorder.count;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(recorder.count.load(), atEnd);
  }
  // From inside a callback on one of the router's threads: the others are
  // joined, the calling one goes on without the router and ends by itself;
  // nothing is called after the router's end.
  enum class From { kReceiver, kEmptySource, kStoppedState };
  for (const From from : {From::kReceiver, From::kEmptySource, From::kStoppedState}) {
    SCOPED_TRACE(static_cast<int>(from));
    BufferSource source;
    Recorder r;
    StateLog log;
    SourceLog sources;
    // A plain pointer, because one of the callbacks deletes the router. An owner in this scope
    // would delete it a second time.
    COrvellaRouter* doomed = new COrvellaRouter;
    std::atomic<int> after{0};
    std::atomic<bool> deleting{false}, gone{false};
    // Every callback counts the calls that come after the end.
    const auto destroyIf = [&](bool now) {
      if (gone) ++after;
      // Destroying the router can itself bring further callbacks, such as the CS_STOPPED report or
      // those of other workers. The exchange keeps them from deleting it again.
      if (!now || deleting.exchange(true)) return;
      delete doomed;
      // Set after the delete has returned, so callbacks made while the destructor stops and joins
      // are not counted. Those that come later are.
      gone = true;
    };
    r.action = [&](CCapturedResult*) { destroyIf(from == From::kReceiver && r.count == 2); };
    sources.action = [&](ImageSourceState) { destroyIf(from == From::kEmptySource); };
    log.action = [&](CaptureState state) { destroyIf(from == From::kStoppedState && state == CS_STOPPED); };
    for (int id = 0; id < 6; ++id) source.Add(TaggedImage(kFiles[static_cast<std::size_t>(id)], id).get());
    source.open = from == From::kEmptySource;  // else the run ends when the buffer is empty
    ASSERT_EQ(doomed->SetInput(&source), EC_OK);
    ASSERT_EQ(doomed->AddResultReceiver(&r), EC_OK);
    ASSERT_EQ(doomed->AddCaptureStateListener(&log), EC_OK);
    ASSERT_EQ(doomed->AddImageSourceStateListener(&sources), EC_OK);
    // The router may be deleted from a callback at any time from here on, so nothing below touches
    // it; the checks use the logs and the flags alone.
    ASSERT_EQ(doomed->StartCapturing(), EC_OK);
    EXPECT_TRUE(WaitUntil([&] { return gone && Live("CaptureThread") == threads_; }));
    EXPECT_EQ(log.States(), std::vector<int>({CS_STARTED, CS_STOPPED}));
    EXPECT_EQ(after.load(), 0) << "a callback came after the router's end";
  }
}

// --- stress --------------------------------------------------------------------------------

// Many short runs at once on several routers: receivers that throw, that
// pause, resume and stop from inside, stops from other threads. Every
// image fetched is captured once (the runs finish what they took), and
// every run ends with one CS_STOPPED.
TEST_F(ContinuousTest, ManyShortRunsWithCallbacksThatMisbehave) {
  constexpr int kRouters = 3, kRuns = 8;
  std::atomic<int> failures{0};
  std::vector<std::thread> drivers;
  for (int d = 0; d < kRouters; ++d)
    drivers.emplace_back([&, d] {
      // The drivers get the seeds 11, 12 and 13, so they go through different series of modes, and
      // the same ones each time the test is run.
      std::mt19937 random(static_cast<unsigned>(d) + 11);
      for (int run = 0; run < kRuns; ++run) {
        COrvellaRouter r;
        ListSource source(kFiles, 10);
        Recorder rec;
        StateLog log;
        const int mode = static_cast<int>(random() % 4);
        std::atomic<int> seen{0};
        std::vector<std::thread> helpers;
        std::mutex helpersMutex;
        rec.action = [&](CCapturedResult*) {
          // The atomic increment gives each callback its own number, so exactly one sees 2 and one
          // sees 4, however many run at once. In mode 0 the third, sixth and ninth of ten images
          // throw.
          const int n = ++seen;
          if (mode == 0 && n % 3 == 0) throw std::runtime_error("a receiver that throws");
          if (mode == 1 && n == 2) {
            r.PauseCapturing();
            std::lock_guard<std::mutex> lock(helpersMutex);
            helpers.emplace_back([&r] { r.ResumeCapturing(); });
          }
          if (mode == 2 && n == 4) r.StopCapturing(true, n % 2 == 0);
        };
        if (r.SetInput(&source) != EC_OK || r.AddResultReceiver(&rec) != EC_OK ||
            r.AddCaptureStateListener(&log) != EC_OK || r.StartCapturing() != EC_OK) {
          ++failures;
          continue;
        }
        if (mode == 3) {
          std::this_thread::sleep_for(std::chrono::milliseconds(random() % 10));
          r.StopCapturing(true, false);
        }
        if (!WaitUntil([&] { return log.Count(CS_STOPPED) == 1; })) ++failures;
        // The router is declared before the source, recorder and log and so is destroyed after
        // them. This waiting stop ends its threads while those still exist, and also means that no
        // callback can add to the helpers any more when they are joined.
        r.StopCapturing(true, true);
        {
          std::lock_guard<std::mutex> lock(helpersMutex);
          for (std::thread& t : helpers) t.join();
        }
        // Two comparisons cover loss and repetition. As many results as fetched images means none
        // was lost; as many distinct ids as results means none came twice. Ids 0, 1, 1 would give
        // three results but a set of two.
        std::set<int> ids(rec.order.begin(), rec.order.end());
        if (static_cast<int>(rec.order.size()) != source.Fetched() || ids.size() != rec.order.size() ||
            log.Count(CS_STOPPED) != 1)
          ++failures;
      }
    });
  for (std::thread& t : drivers) t.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
