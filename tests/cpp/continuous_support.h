// Helpers of the continuous-capturing tests: a watchdog that ends a test
// run which hangs, image sources, and receivers and listeners that record
// what they are told (each with an optional action run inside its
// callback).
#ifndef VELTRANE_TESTS_CPP_CONTINUOUS_SUPPORT_H
#define VELTRANE_TESTS_CPP_CONTINUOUS_SUPPORT_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "capture_support.h"
#include "veltrane/router.h"

namespace continuous_support {

using namespace std::chrono_literals;
using veltrane::basic_structures::CFileImageTag;
using veltrane::basic_structures::CImageData;
using veltrane::basic_structures::CImageSourceAdapter;
using veltrane::basic_structures::CImageSourceErrorListener;
using veltrane::basic_structures::COriginalImageResultItem;
using veltrane::orv::CCapturedResult;
using veltrane::orv::CCapturedResultFilter;
using veltrane::orv::CCapturedResultReceiver;
using veltrane::orv::CCaptureStateListener;
using veltrane::orv::CImageSourceStateListener;
using veltrane::vtsl::CDecodedBarcodesResult;

// Ends the process when the test it guards has not finished within its
// time: a hanging test fails loudly instead of blocking the run.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds most = std::chrono::seconds(120)) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    name_ = info == nullptr ? "?" : std::string(info->test_suite_name()) + "." + info->name();
    thread_ = std::thread([this, most] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!done_cv_.wait_for(lock, most, [this] { return done_; })) {
        std::fprintf(stderr, "\n*** %s did not finish within %lld s: it hangs\n", name_.c_str(),
                     static_cast<long long>(most.count()));
        std::fflush(stderr);
        std::_Exit(3);
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::string name_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// Polls pred until it holds or the time has passed.
template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds most = std::chrono::milliseconds(20000)) {
  const auto end = std::chrono::steady_clock::now() + most;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline long Live(const char* name) { return veltrane::testing_internal::LiveCount(name); }

// An image of a fixture, tagged with the file's name and the image id.
inline std::unique_ptr<CImageData> TaggedImage(const std::string& file, int id) {
  std::unique_ptr<CImageData> image = capture_support::LoadImage(file, 1);
  if (!image) return nullptr;
  CFileImageTag tag(file.c_str(), 0, 1);
  tag.SetImageId(id);
  image->SetImageTag(&tag);
  return image;
}

// The image id of a result's original image.
inline int IdOf(const veltrane::basic_structures::CCapturedResultBase* r) {
  return r->GetOriginalImageTag() == nullptr ? -1 : r->GetOriginalImageTag()->GetImageId();
}

// Gives copies of a list of images, one per GetImage, then says it has no
// more. Image i is the fixture files[i % files.size()] with id i.
class ListSource : public CImageSourceAdapter {
 public:
  ListSource(const std::vector<std::string>& files, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string& file = files[static_cast<std::size_t>(i) % files.size()];
      files_.push_back(file);
      images_.push_back(TaggedImage(file, i));
    }
  }

  bool HasNextImageToFetch() const override { return next_.load() < images_.size(); }
  CImageData* GetImage() override {
    const std::size_t i = next_.fetch_add(1);
    if (i >= images_.size()) {
      next_.store(images_.size());
      return nullptr;
    }
    if (onImage) onImage(static_cast<int>(i));
    return new CImageData(*images_[i]);
  }
  void StartFetching() override { ++starts; }
  void StopFetching() override { ++stops; }

  const std::string& FileOf(int id) const { return files_.at(static_cast<std::size_t>(id)); }
  int Count() const { return static_cast<int>(images_.size()); }
  int Fetched() const { return static_cast<int>(std::min(next_.load(), images_.size())); }

  std::function<void(int)> onImage;  // called in GetImage with the id handed out
  std::atomic<int> starts{0}, stops{0};

 private:
  std::vector<std::string> files_;
  std::vector<std::unique_ptr<CImageData>> images_;
  std::atomic<std::size_t> next_{0};
};

// The adapter's own buffer, fed by the test; it has images to come while
// open.
class BufferSource : public CImageSourceAdapter {
 public:
  bool HasNextImageToFetch() const override { return open.load(); }
  void Add(const CImageData* image) { AddImageToBuffer(image, true); }
  void AddOwned(CImageData* image) { AddImageToBuffer(image, false); }
  std::atomic<bool> open{true};
};

// What a receiver was told, by image id.
class Recorder : public CCapturedResultReceiver {
 public:
  void OnCapturedResultReceived(CCapturedResult* result) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      symbols[IdOf(result)] = capture_support::Symbols(result);
      codes[IdOf(result)] = result->GetErrorCode();
      threads.insert(std::this_thread::get_id());
      order.push_back(IdOf(result));
    }
    const int now = ++inside;
    int most = mostInside.load();
    while (now > most && !mostInside.compare_exchange_weak(most, now)) {
    }
    if (action) action(result);
    --inside;
    ++count;
  }

  std::mutex mutex;
  std::map<int, std::vector<capture_support::Symbol>> symbols;
  std::map<int, int> codes;
  std::set<std::thread::id> threads;
  std::vector<int> order;
  std::atomic<int> count{0}, inside{0}, mostInside{0};
  std::function<void(CCapturedResult*)> action;
};

// Records every state it is told, in order, then runs its action.
template <class State>
class StateRecord {
 public:
  void Add(State state) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      states_.push_back(state);
    }
    if (action) action(state);
  }
  std::vector<int> States() {
    std::lock_guard<std::mutex> lock(mutex_);
    return states_;
  }
  int Count(int state) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count(states_.begin(), states_.end(), state));
  }
  std::function<void(State)> action;

 private:
  std::mutex mutex_;
  std::vector<int> states_;
};

class StateLog : public CCaptureStateListener, public StateRecord<CaptureState> {
 public:
  void OnCaptureStateChanged(CaptureState state) override { Add(state); }
};

class SourceLog : public CImageSourceStateListener, public StateRecord<ImageSourceState> {
 public:
  void OnImageSourceStateReceived(ImageSourceState state) override { Add(state); }
};

class ErrorLog : public CImageSourceErrorListener {
 public:
  void OnErrorReceived(int code, const char* message) override {
    std::lock_guard<std::mutex> lock(mutex);
    errors.emplace_back(code, message == nullptr ? "<null>" : message);
  }
  std::mutex mutex;
  std::vector<std::pair<int, std::string>> errors;
};

}  // namespace continuous_support

#endif  // VELTRANE_TESTS_CPP_CONTINUOUS_SUPPORT_H
