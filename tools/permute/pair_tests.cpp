/*
 * Turns observed distances and their null distances into one test per pair of ordinations: null
 * mean and quantiles, score, p-value and Holm's adjusted p-value. pair_tests walks the pairs in
 * the order of ordination_pairs, which must also be the order of the blocks in `null`. The
 * adjustment comes in a second pass, because it needs the p-values of all pairs.
 */
#include "tools/permute/pair_tests.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/distance_report.h"
#include "tools/permute/null_distances.h"

namespace tools {

// `sorted` must be ascending and q within 0 to 1. For 999 values and q = 0.025, h = 998 * 0.025 =
// 24.95, so the result lies 0.95 of the way from sorted[24] to sorted[25].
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
    // NaNs are left out because they would break the ordering that the sort relies on; `adjusted`
    // starts as a copy of p, so they stay in place.
    if (!std::isnan(p[k])) order.push_back(k);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return p[x] < p[y]; });
  std::vector<double> adjusted(p.begin(), p.end());
  const double tests = static_cast<double>(order.size());
  double running_max = 0.0;
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    const double scaled = (tests - static_cast<double>(rank)) * p[order[rank]];
    // The running maximum keeps a larger p-value from getting a smaller adjusted one. For 0.01,
    // 0.03, 0.04 the scaled values are 0.03, 0.06, 0.04 and the adjusted ones 0.03, 0.06, 0.06.
    running_max = std::max(running_max, std::min(1.0, scaled));
    adjusted[order[rank]] = running_max;
  }
  return adjusted;
}

std::vector<PairTest> pair_tests(const analysis::DistanceMatrix& distances, std::int32_t pair_count,
                                 std::span<const float> null, std::int64_t permutations) {
  const std::int32_t k = distances.ordinations;
  // Normalized in a copy, since the raw distances are what the null distances are compared with.
  // The matrix only points into this vector, which must outlive it.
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
    // One test is pushed per pair, so tests.size() is the current pair's number. `null` must hold
    // n values for each pair.
    const std::span<const float> own = null.subspan(tests.size() * n, n);
    sorted.assign(own.begin(), own.end());
    // NaNs are ruled out before the sort, which needs ordered values. With no permutations the
    // statistics are undefined too.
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
      // Counting the observed distance among the permuted ones keeps p above 0: with 999
      // permutations and 4 at most the observed, p = 5 / 1000 = 0.005.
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
