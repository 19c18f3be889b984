/*
 * Draws random relabellings of the second ordination in each pair and computes its distance to the
 * first under each one, as 32-bit sums. WeightRows first lays the weights out as contiguous rows.
 * null_distances then cuts the permutations into batches that workers claim from an atomic
 * counter; for each batch a worker draws the maps, sums eight relabellings together and writes the
 * roots to fixed places in the result. Each draw starts from the seed, pair and permutation
 * number, so it does not matter which worker makes it. permuted_distance does the same sum for one
 * relabelling at a time.
 */
#include "tools/permute/null_distances.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

#include "textio/vector_clones.h"
#include "tools/random/random_stream.h"

namespace tools {

const char* permuted_name(Permuted what) {
  switch (what) {
    case Permuted::objects: return "objects";
    case Permuted::variables: return "variables";
    case Permuted::both: return "both";
  }
  return "objects";
}

// Copies the matrix, indexed from 1 in both arguments, into rows indexed from 0. The product
// objects * variables must be the number of pairs each ordination has in `weights`; it is formed
// in size_t so that it cannot overflow 32 bits.
WeightRows::WeightRows(const analysis::PairWeightMatrix& weights, std::int32_t objects,
                       std::int32_t variables)
    : pairs_(static_cast<std::size_t>(objects) * static_cast<std::size_t>(variables)),
      ordinations_(weights.ordinations),
      objects_(objects),
      variables_(variables) {
  // Sized here and not in the initializer list: values_ is declared before pairs_ and
  // ordinations_, so it would be initialized before either had its value.
  values_.resize(static_cast<std::size_t>(ordinations_) * pairs_);
  for (std::int32_t i = 1; i <= ordinations_; ++i) {
    float* out = values_.data() + static_cast<std::size_t>(i - 1) * pairs_;
    for (std::size_t p = 0; p < pairs_; ++p) out[p] = weights(i, static_cast<std::int32_t>(p + 1));
  }
}

namespace {

// Relabellings computed side by side: their running sums are independent,
// so they fill the processor's pipelines and vector lanes while each one
// keeps its own order of operations.
constexpr int lanes = 8;

// The squared distance's running sum, as the report forms it, for `lanes`
// relabellings of b at once: object j of a meets object objects[k][j] of b,
// variable m meets variables[k][m], or variable m itself when the variables
// stay.
template <bool variables_move>
[[gnu::always_inline]] inline void relabelled_sums(const float* a, const float* b,
                                                   const std::int32_t* const* objects,
                                                   const std::int32_t* const* variables,
                                                   std::int32_t object_count,
                                                   std::int32_t variable_count, float* sums) {
  const auto width = static_cast<std::size_t>(variable_count);
  float s[lanes] = {};
  for (std::int32_t j = 0; j < object_count; ++j) {
    const float* x = a + static_cast<std::size_t>(j) * width;
    const float* y[lanes];
    for (int k = 0; k < lanes; ++k) y[k] = b + static_cast<std::size_t>(objects[k][j]) * width;
    for (std::size_t m = 0; m < width; ++m) {
      const float own = x[m];
      for (int k = 0; k < lanes; ++k) {
        // variables_move is a compile-time constant. When it is false, variables[k] is not read,
        // which lets sums_objects_moved pass nullptr.
        const float difference = own - y[k][variables_move ? static_cast<std::size_t>(variables[k][m]) : m];
        // Each lane must add its terms in pair order: float addition is not associative, so
        // splitting or reordering a lane's sum could change its last bits and part it from
        // permuted_distance.
        s[k] = difference * difference + s[k];
      }
    }
  }
  for (int k = 0; k < lanes; ++k) sums[k] = s[k];
}

BIPLOT_VECTOR_CLONES
void sums_objects_moved(const float* a, const float* b, const std::int32_t* const* objects,
                        std::int32_t object_count, std::int32_t variable_count, float* sums) {
  relabelled_sums<false>(a, b, objects, nullptr, object_count, variable_count, sums);
}

BIPLOT_VECTOR_CLONES
void sums_both_moved(const float* a, const float* b, const std::int32_t* const* objects,
                     const std::int32_t* const* variables, std::int32_t object_count,
                     std::int32_t variable_count, float* sums) {
  relabelled_sums<true>(a, b, objects, variables, object_count, variable_count, sums);
}

// The report's root of a running sum.
float root_of_sum(float sum) { return static_cast<float>(std::sqrt(static_cast<double>(sum))); }

}  // namespace

// The number of objects comes from objects.size(), but the row width must be passed in, since
// `variables` may be empty. Both maps hold indices from 0, and the terms are added in the same
// order as in relabelled_sums.
float permuted_distance(const float* a, const float* b, std::span<const std::int32_t> objects,
                        std::span<const std::int32_t> variables, std::int32_t variable_count) {
  const auto width = static_cast<std::size_t>(variable_count);
  float sum = 0.0f;
  for (std::size_t j = 0; j < objects.size(); ++j) {
    const float* x = a + j * width;
    const float* y = b + static_cast<std::size_t>(objects[j]) * width;
    for (std::size_t m = 0; m < width; ++m) {
      const float difference = x[m] - y[variables.empty() ? m : static_cast<std::size_t>(variables[m])];
      sum = difference * difference + sum;
    }
  }
  return root_of_sum(sum);
}

void draw_permutation(Permuted what, std::uint64_t seed, std::uint64_t pair, std::uint64_t r,
                      std::span<std::int32_t> objects, std::span<std::int32_t> variables) {
  std::iota(objects.begin(), objects.end(), 0);
  std::iota(variables.begin(), variables.end(), 0);
  SplitMix64 random = permutation_stream(seed, pair, r);
  // One stream serves both shuffles, objects first. Swapping these two lines would change every
  // result of Permuted::both for a given seed.
  if (what != Permuted::variables) shuffle(objects, random);
  if (what != Permuted::objects) shuffle(variables, random);
}

std::vector<float> null_distances(const WeightRows& rows, const NullSettings& settings) {
  const std::vector<OrdinationPair> pairs = ordination_pairs(rows.ordinations());
  const std::int64_t n = std::max<std::int64_t>(settings.permutations, 0);
  std::vector<float> null(pairs.size() * static_cast<std::size_t>(n));
  // No permutations, or fewer than two ordinations: no worker starts and progress is not called.
  if (null.empty()) return null;

  // A task is one batch of `lanes` permutations of one pair.
  const std::int64_t batches = (n + lanes - 1) / lanes;
  // Batches do not cross pairs. With 999 permutations there are (999 + 7) / 8 = 125 batches a
  // pair, so task 124 is the last batch of pair 0 and task 125 the first of pair 1.
  const auto tasks = static_cast<std::int64_t>(pairs.size()) * batches;
  const std::int64_t total = static_cast<std::int64_t>(null.size());
  const auto objects = static_cast<std::size_t>(rows.objects());
  const auto variables = static_cast<std::size_t>(rows.variables());
  std::atomic<std::int64_t> next_task{0};
  std::atomic<std::int64_t> done{0};
  std::mutex mutex;
  std::condition_variable finished;
  const int thread_count = std::max(settings.threads, 1);
  int running = 0;  // workers not yet finished

  const auto work_tasks = [&] {
    // Each worker owns its maps and reuses them for all its batches. They are allocated inside
    // work_tasks so that a failure lands in the catch of `work`.
    std::vector<std::int32_t> object_maps(lanes * objects), variable_maps(lanes * variables);
    const std::int32_t* object_rows[lanes];
    const std::int32_t* variable_rows[lanes];
    float sums[lanes];
    for (std::int64_t task; (task = next_task.fetch_add(1)) < tasks;) {
      const auto pair = static_cast<std::size_t>(task / batches);
      const std::int64_t first_r = (task % batches) * lanes + 1;
      // A pair's last batch may be short: for 999 permutations it starts at first_r = 124 * 8 + 1
      // = 993 and keeps min(8, 7) = 7 results.
      const int count = static_cast<int>(std::min<std::int64_t>(lanes, n - first_r + 1));
      for (int k = 0; k < lanes; ++k) {
        // Lanes past the last permutation repeat the first and are not kept.
        const int lane = k < count ? k : 0;
        std::span<std::int32_t> o(object_maps.data() + lane * objects, objects);
        std::span<std::int32_t> v(variable_maps.data() + lane * variables, variables);
        if (k < count) {
          draw_permutation(settings.what, settings.seed, pair, static_cast<std::uint64_t>(first_r + k),
                           o, v);
        }
        object_rows[k] = o.data();
        variable_rows[k] = v.data();
      }
      const float* a = rows.row(pairs[pair].first);
      const float* b = rows.row(pairs[pair].second);
      // Permuted::variables also takes the second branch; its object maps are then the identity
      // that draw_permutation leaves.
      if (settings.what == Permuted::objects) {
        sums_objects_moved(a, b, object_rows, rows.objects(), rows.variables(), sums);
      } else {
        sums_both_moved(a, b, object_rows, variable_rows, rows.objects(), rows.variables(), sums);
      }
      float* out = null.data() + pair * static_cast<std::size_t>(n) + static_cast<std::size_t>(first_r - 1);
      for (int k = 0; k < count; ++k) out[k] = root_of_sum(sums[k]);
      // Relaxed order is enough, as the counter only feeds the progress report. The results
      // themselves reach the caller through the joins.
      done.fetch_add(count, std::memory_order_relaxed);
    }
  };
  // A worker that fails (its maps cannot be had) stops them all; its
  // exception goes on to the caller once every worker has ended.
  std::exception_ptr failure;
  const auto work = [&] {
    try {
      work_tasks();
    } catch (...) {
      // Puts the counter at the end, so the other workers finish the batch they hold and claim no
      // more.
      next_task.store(tasks);
      std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
    }
    // The count changes under the mutex that the waiting thread holds while it tests it; otherwise
    // the last notification could fall between that test and the sleep, and be missed.
    std::lock_guard lock(mutex);
    if (--running == 0) finished.notify_all();
  };

  // As many workers as the system gives, up to `threads`; none at all, and
  // the calling thread does the work.
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(thread_count));
  for (int t = 0; t < thread_count; ++t) {
    {
      // Counted before the thread starts, since a quick worker may reach its decrement before
      // emplace_back returns.
      std::lock_guard lock(mutex);
      ++running;
    }
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      // The thread never started, so nobody else will take back its count; left in, it would keep
      // the wait below from ending.
      std::lock_guard lock(mutex);
      --running;
      break;
    }
  }
  if (workers.empty()) {
    // No other thread exists here, so no lock is needed. work() brings the count back to 0 and the
    // wait below returns at once.
    running = 1;
    work();
  }
  {
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, settings.progress_interval, [&] { return running == 0; })) {
      if (settings.progress) {
        // The callback runs unlocked, so a slow one does not hold up workers that need the mutex
        // to finish.
        lock.unlock();
        settings.progress(done.load(std::memory_order_relaxed), total);
        lock.lock();
      }
    }
  }
  for (std::thread& worker : workers) worker.join();
  if (settings.progress) settings.progress(total, total);
  // Rethrown only after the joins: destroying a joinable std::thread would end the program.
  if (failure) std::rethrow_exception(failure);
  return null;
}

}  // namespace tools
