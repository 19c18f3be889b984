#pragma once
// Why two ordinations differ: the share of every object-variable pair, every
// object and every variable in the squared distance between their pair
// weights.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/ordination_data.h"

namespace tools {

struct PairContribution {
  std::int32_t pair = 0;      // from 1, object by object: (j - 1)·variables + m
  std::int32_t object = 0;    // j, from 1
  std::int32_t variable = 0;  // m, from 1
  float weight_a = 0.0f;
  float weight_b = 0.0f;
  float difference = 0.0f;  // weight_a - weight_b, rounded to 32 bits
  double share = 0.0;       // percent of the squared distance
  double cumulative = 0.0;  // percent, this pair and every pair ranked above it
};

struct GroupContribution {
  std::int32_t index = 0;  // object j or variable m, from 1
  double share = 0.0;      // percent: the sum over its pairs
  double cumulative = 0.0;
};

struct Contributions {
  // The squared distance as the program sums it: pair by pair in pair order,
  // each difference, square and sum rounded to 32 bits. Its root, rounded to
  // 32 bits, is the program's distance.
  float squared_distance = 0.0f;
  // The same sum of the squares in double, of the same 32-bit differences:
  // the 100% the shares are parts of.
  double squared_total = 0.0;
  std::int64_t nan_pairs = 0;  // pairs whose difference is a NaN
  // Ranked by share, largest first, ties by the lower number; the pairs cut
  // to the number asked for, the objects and variables all there. Empty when
  // the squared distance is a NaN or 0, where no share is defined.
  std::vector<PairContribution> pairs;
  std::vector<GroupContribution> objects;
  std::vector<GroupContribution> variables;
  std::int32_t pair_count = 0;  // all pairs, ranked or not

  [[nodiscard]] bool ranked() const { return squared_total > 0.0 && nan_pairs == 0; }
};

// The contributions of ordinations a and b (from 1) of `weights`, with
// object_count objects and variable_count variables (both at least 0), the
// `pairs_ranked` largest pairs kept. Reads the weights only.
[[nodiscard]] Contributions contributions(const analysis::PairWeightMatrix& weights,
                                          std::int32_t object_count, std::int32_t variable_count,
                                          std::int32_t a, std::int32_t b,
                                          std::size_t pairs_ranked);

// The number of leading entries of a ranking whose cumulative share reaches
// `percent` (the whole ranking when none does).
[[nodiscard]] std::size_t leading_count(const std::vector<GroupContribution>& ranking,
                                        double percent);

}  // namespace tools
