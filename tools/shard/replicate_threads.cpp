/*
 * Hands out task numbers from one atomic counter to worker threads while the calling thread waits
 * and reports progress. A worker takes numbers until they reach the count or an exception sets the
 * stop flag. The last worker to finish wakes the caller, which joins all threads before it reads
 * the stored exception or makes the final report.
 */
#include "tools/shard/replicate_threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tools {

void run_tasks(std::int64_t count, int threads, const std::function<TaskWork()>& make_worker,
               const TaskProgress& progress) {
  if (count <= 0) return;
  std::atomic<std::int64_t> next_task{0};
  std::atomic<std::int64_t> done{0};
  std::atomic<bool> stopped{false};
  std::mutex mutex;
  std::condition_variable finished;
  std::exception_ptr first_error;
  int running = 0;  // threads not yet finished

  const auto work = [&] {
    try {
      const TaskWork task = make_worker();
      for (std::int64_t t; !stopped.load(std::memory_order_relaxed) && (t = next_task.fetch_add(1)) < count;) {
        task(t);
        done.fetch_add(1, std::memory_order_relaxed);
      }
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!first_error) first_error = std::current_exception();
      stopped.store(true);
    }
    std::lock_guard lock(mutex);
    if (--running == 0) finished.notify_all();
  };

  const auto wanted = static_cast<std::int64_t>(std::max(threads, 1));
  std::vector<std::thread> workers;
  for (std::int64_t t = 0; t < std::min(wanted, count); ++t) {
    {
      // Counted before the thread exists, since a quick worker could otherwise finish and
      // decrement first.
      std::lock_guard lock(mutex);
      ++running;
    }
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      std::lock_guard lock(mutex);
      --running;
      break;
    }
  }
  if (workers.empty()) {
    // work() locks the mutex itself, so the caller must not hold it here; running falls back to 0
    // and the wait below ends at once.
    running = 1;
    work();
  }
  {
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, progress.interval, [&] { return running == 0; })) {
      if (progress.report) {
        lock.unlock();
        progress.report(done.load(std::memory_order_relaxed), count);
        lock.lock();
      }
    }
  }
  for (std::thread& worker : workers) worker.join();
  if (first_error) std::rethrow_exception(first_error);
  if (progress.report) progress.report(count, count);
}

}  // namespace tools
