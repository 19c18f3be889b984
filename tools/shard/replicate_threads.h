#pragma once
// Independent tasks shared among threads, each writing its result to a place
// of its own, so that the results do not depend on the number of threads or
// on which thread took which task.

#include <chrono>
#include <cstdint>
#include <functional>

namespace tools {

struct TaskProgress {
  // Called from the calling thread now and then with the tasks done and
  // their total, and once more with the total at the end; never where there
  // is no task. May be empty.
  std::function<void(std::int64_t done, std::int64_t total)> report;
  std::chrono::milliseconds interval{200};
};

// What one thread does with a task it takes.
using TaskWork = std::function<void(std::int64_t task)>;

// Runs tasks 0 to count - 1 on up to `threads` threads (at least one). Each
// thread calls make_worker() once, on itself, for the work function it runs
// its tasks with, so that whatever that function keeps (scratch, a
// decomposition's workspace) is its own. Where the system gives no thread,
// the calling thread does all the work. An exception thrown by make_worker
// or by a task stops every thread from taking more tasks; the first one is
// thrown again from here once all of them have finished.
void run_tasks(std::int64_t count, int threads, const std::function<TaskWork()>& make_worker,
               const TaskProgress& progress = {});

}  // namespace tools
