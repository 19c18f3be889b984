#pragma once
// The test of every pair of ordinations from its null distances: is the
// observed distance smaller than those of the relabelled ordinations? The
// statistics as R computes them: quantiles of type 7, Holm's adjustment.

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/ordination_data.h"

namespace tools {

// Quantile q of sorted values, R's default (type 7): linear between the
// order statistics at (n - 1) q. NaN for no values.
[[nodiscard]] double quantile_of_sorted(std::span<const float> sorted, double q);

// Holm's step-down adjustment, as R's p.adjust(p, "holm"): NaN p-values stay
// NaN and do not count among the tests.
[[nodiscard]] std::vector<double> holm_adjusted(std::span<const double> p);

struct PairTest {
  std::int32_t first = 0, second = 0;  // ordinations, first < second
  float distance = 0.0f;               // as the report's
  float normalized = 0.0f;             // as the report's normalized row
  float null_mean = 0.0f;              // mean of the permuted distances
  float null_lower = 0.0f;             // their 2.5% quantile
  float null_upper = 0.0f;             // their 97.5% quantile
  double score = 0.0;                  // 1 - distance / null mean
  std::int64_t at_most = 0;            // permutations with a distance <= the observed
  double p_value = 0.0;                // (1 + at_most) / (1 + permutations)
  double holm = 0.0;                   // Holm-adjusted over all pairs
};

// The whole test from a run's raw distances (both triangles) and the null
// distances as null_distances gives them, pair by pair in the order of
// ordination_pairs. A NaN observed distance gives NaN statistics.
[[nodiscard]] std::vector<PairTest> pair_tests(const analysis::DistanceMatrix& distances,
                                               std::int32_t pair_count,
                                               std::span<const float> null, std::int64_t permutations);

}  // namespace tools
