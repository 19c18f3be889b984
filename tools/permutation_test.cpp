#include "tools/permutation_test.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <numeric>
#include <system_error>
#include <thread>

#include "analysis/distance_report.h"
#include "textio/vector_clones.h"
#include "tools/random_stream.h"

namespace tools {

const char* permuted_name(Permuted what) {
  switch (what) {
    case Permuted::objects: return "objects";
    case Permuted::variables: return "variables";
    case Permuted::both: return "both";
  }
  return "objects";
}

WeightRows::WeightRows(const analysis::PairWeightMatrix& weights, std::int32_t objects,
                       std::int32_t variables)
    : pairs_(static_cast<std::size_t>(objects) * static_cast<std::size_t>(variables)),
      ordinations_(weights.ordinations),
      objects_(objects),
      variables_(variables) {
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
        const float difference = own - y[k][variables_move ? static_cast<std::size_t>(variables[k][m]) : m];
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

struct OrdinationPair {
  std::int32_t first, second;
};

std::vector<OrdinationPair> ordination_pairs(std::int32_t ordinations) {
  std::vector<OrdinationPair> pairs;
  for (std::int32_t i = 1; i < ordinations; ++i) {
    for (std::int32_t l = i + 1; l <= ordinations; ++l) pairs.push_back({i, l});
  }
  return pairs;
}

}  // namespace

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
  if (what != Permuted::variables) shuffle(objects, random);
  if (what != Permuted::objects) shuffle(variables, random);
}

std::vector<float> null_distances(const WeightRows& rows, const NullSettings& settings) {
  const std::vector<OrdinationPair> pairs = ordination_pairs(rows.ordinations());
  const std::int64_t n = std::max<std::int64_t>(settings.permutations, 0);
  std::vector<float> null(pairs.size() * static_cast<std::size_t>(n));
  if (null.empty()) return null;

  // A task is one batch of `lanes` permutations of one pair.
  const std::int64_t batches = (n + lanes - 1) / lanes;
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

  const auto work = [&] {
    std::vector<std::int32_t> object_maps(lanes * objects), variable_maps(lanes * variables);
    const std::int32_t* object_rows[lanes];
    const std::int32_t* variable_rows[lanes];
    float sums[lanes];
    for (std::int64_t task; (task = next_task.fetch_add(1)) < tasks;) {
      const auto pair = static_cast<std::size_t>(task / batches);
      const std::int64_t first_r = (task % batches) * lanes + 1;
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
      if (settings.what == Permuted::objects) {
        sums_objects_moved(a, b, object_rows, rows.objects(), rows.variables(), sums);
      } else {
        sums_both_moved(a, b, object_rows, variable_rows, rows.objects(), rows.variables(), sums);
      }
      float* out = null.data() + pair * static_cast<std::size_t>(n) + static_cast<std::size_t>(first_r - 1);
      for (int k = 0; k < count; ++k) out[k] = root_of_sum(sums[k]);
      done.fetch_add(count, std::memory_order_relaxed);
    }
    std::lock_guard lock(mutex);
    if (--running == 0) finished.notify_all();
  };

  // As many workers as the system gives, up to `threads`; none at all, and
  // the calling thread does the work.
  std::vector<std::thread> workers;
  for (int t = 0; t < thread_count; ++t) {
    {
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
    running = 1;
    work();
  }
  {
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, settings.progress_interval, [&] { return running == 0; })) {
      if (settings.progress) {
        lock.unlock();
        settings.progress(done.load(std::memory_order_relaxed), total);
        lock.lock();
      }
    }
  }
  for (std::thread& worker : workers) worker.join();
  if (settings.progress) settings.progress(total, total);
  return null;
}

double quantile_of_sorted(std::span<const float> sorted, double q) {
  if (sorted.empty()) return std::numeric_limits<double>::quiet_NaN();
  const double h = static_cast<double>(sorted.size() - 1) * q;
  const auto below = static_cast<std::size_t>(std::floor(h));
  const double low = sorted[below];
  if (below + 1 >= sorted.size()) return low;
  const double high = sorted[below + 1];
  return low + (h - std::floor(h)) * (high - low);
}

std::vector<double> holm_adjusted(std::span<const double> p) {
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < p.size(); ++k) {
    if (!std::isnan(p[k])) order.push_back(k);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return p[x] < p[y]; });
  std::vector<double> adjusted(p.begin(), p.end());
  const double tests = static_cast<double>(order.size());
  double running_max = 0.0;
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const double scaled = (tests - static_cast<double>(rank)) * p[order[rank]];
    running_max = std::max(running_max, std::min(1.0, scaled));
    adjusted[order[rank]] = running_max;
  }
  return adjusted;
}

std::vector<PairTest> pair_tests(const analysis::DistanceMatrix& distances, std::int32_t pair_count,
                                 std::span<const float> null, std::int64_t permutations) {
  const std::int32_t k = distances.ordinations;
  std::vector<float> normalized_values(static_cast<std::size_t>(k) * static_cast<std::size_t>(k));
  const analysis::DistanceMatrix normalized{normalized_values.data(), k};
  for (std::int32_t i = 1; i <= k; ++i) {
    for (std::int32_t l = 1; l <= k; ++l) normalized(i, l) = distances(i, l);
  }
  const float constant = analysis::normalizing_constant(pair_count);
  for (std::int32_t i = 1; i <= k; ++i) analysis::normalize_distance_row(i, normalized, constant);

  // Undefined statistics are NaNs with the sign bit set, as every NaN of the
  // program's report is.
  const double nan = -std::numeric_limits<double>::quiet_NaN();
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(permutations, 0));
  std::vector<PairTest> tests;
  std::vector<float> sorted;
  for (const OrdinationPair& pair : ordination_pairs(k)) {
    PairTest t;
    t.first = pair.first;
    t.second = pair.second;
    t.distance = distances(pair.first, pair.second);
    t.normalized = normalized(pair.first, pair.second);
    const std::span<const float> own = null.subspan(tests.size() * n, n);
    sorted.assign(own.begin(), own.end());
    const bool defined = !std::isnan(t.distance) && n > 0 &&
                         std::none_of(sorted.begin(), sorted.end(), [](float d) { return std::isnan(d); });
    if (defined) {
      double sum = 0.0;
      for (const float d : own) {
        sum += d;
        if (d <= t.distance) ++t.at_most;
      }
      const double mean = sum / static_cast<double>(n);
      std::sort(sorted.begin(), sorted.end());
      t.null_mean = static_cast<float>(mean);
      t.null_lower = static_cast<float>(quantile_of_sorted(sorted, 0.025));
      t.null_upper = static_cast<float>(quantile_of_sorted(sorted, 0.975));
      t.score = 1.0 - static_cast<double>(t.distance) / mean;
      t.p_value = static_cast<double>(1 + t.at_most) / static_cast<double>(1 + n);
    } else {
      t.null_mean = t.null_lower = t.null_upper = static_cast<float>(nan);
      t.score = t.p_value = nan;
    }
    tests.push_back(t);
  }
  std::vector<double> p;
  for (const PairTest& t : tests) p.push_back(t.p_value);
  const std::vector<double> holm = holm_adjusted(p);
  for (std::size_t i = 0; i < tests.size(); ++i) tests[i].holm = holm[i];
  return tests;
}

}  // namespace tools
