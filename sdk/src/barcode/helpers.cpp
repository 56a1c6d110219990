// The reader's helper threads (see helpers.h).
#include "helpers.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace veltrane {
namespace vtsl {
namespace engine {

namespace {

// One call of RunWithHelpers: its work, and the helpers running it.
struct Job {
  const std::function<void()>* work = nullptr;
  int running = 0;  // under the pool's mutex
  std::condition_variable ended;
};

class Pool {
 public:
  // The pool of this process. A child made by fork has none of its
  // parent's threads: it starts a pool of its own (the parent's is left
  // as it was, never used again).
  static Pool& Shared() {
    static std::atomic<Pool*> current{nullptr};
    static std::mutex making;
    Pool* pool = current.load(std::memory_order_acquire);
    if (pool != nullptr && pool->owner_ == getpid()) return *pool;
    std::lock_guard<std::mutex> lock(making);
    pool = current.load(std::memory_order_acquire);
    if (pool == nullptr || pool->owner_ != getpid()) {
      pool = new Pool();  // kept to the end of the process, as its threads are
      current.store(pool, std::memory_order_release);
    }
    return *pool;
  }

  void Run(int extra, const std::function<void()>& work) {
    Job job;
    job.work = &work;
    std::unique_lock<std::mutex> lock(mutex_);
    Grow(extra);
    const int asked = std::min(extra, threads_);
    for (int i = 0; i < asked; ++i) waiting_.push_back(&job);
    lock.unlock();
    for (int i = 0; i < asked; ++i) wake_.notify_one();
    work();
    lock.lock();
    // Helpers that have not taken the job yet are not waited for: the work
    // is done.
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), &job), waiting_.end());
    job.ended.wait(lock, [&] { return job.running == 0; });
  }

 private:
  Pool() : owner_(getpid()) {}

  // Starts helpers until there are `wanted` of them, as far as the machine
  // has threads and gives them. Called with the mutex held.
  void Grow(int wanted) {
    const int most = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    wanted = std::min(wanted, most);
    while (threads_ < wanted) {
      try {
        std::thread([this] { Serve(); }).detach();
      } catch (const std::system_error&) {
        return;  // no more threads to be had: those there are do the work
      }
      ++threads_;
    }
  }

  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return !waiting_.empty(); });
      Job* job = waiting_.front();
      waiting_.pop_front();
      ++job->running;
      lock.unlock();
      (*job->work)();
      lock.lock();
      if (--job->running == 0) job->ended.notify_all();
    }
  }

  const pid_t owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> waiting_;  // one entry for each helper a job asked for
  int threads_ = 0;
};

}  // namespace

void RunWithHelpers(int extra, const std::function<void()>& work) {
  if (extra <= 0) {
    work();
    return;
  }
  Pool::Shared().Run(extra, work);
}

}  // namespace engine
}  // namespace vtsl
}  // namespace veltrane
