#pragma once
// What `biplot-tools bootstrap` says of its replicates: for every pair of
// ordinations the bootstrap mean and the percentile interval of its raw and
// normalized distance; for every ordination how often each other one was
// its nearest; for every cluster of the observed dendrogram its bootstrap
// support.
//
// The rules:
// - Intervals. The percentile interval at level L runs from quantile
//   (1 − L)/2 to quantile (1 + L)/2 of the replicate distances, quantiles as
//   R's quantile(type = 7) computes them, operation for operation. A
//   replicate whose distance is NaN is counted (`undefined`) and left out of
//   the pair's mean and interval, as quantile(na.rm = TRUE) leaves it out;
//   with no replicate left they are NaN.
// - Nearest. In each replicate, ordination i's nearest is the other one at
//   the least raw distance. A replicate in which several share the least
//   distance counts as `tied`, for none of them; one in which a distance of
//   i is NaN counts as `undefined`, as the nearest cannot be known. So every
//   replicate is counted once for each ordination: nearest, tied or
//   undefined.
// - Support. A cluster of the observed dendrogram is the set of ordinations
//   below one of its merges. Each replicate's normalized distances among the
//   dendrogram's ordinations are clustered with the same linkage; the
//   cluster's support is the share of all replicates whose dendrogram holds
//   a merge with exactly that set below it. A replicate with a NaN among
//   those distances has no dendrogram (`untreed`): it supports no cluster,
//   and it stays among the replicates the share is taken of.

#include <cstdint>
#include <span>
#include <vector>

#include "tools/plot/dendrogram_linkage.h"
#include "tools/shard/observed_distances.h"

namespace tools {

// Quantile q of ascending values as R's quantile(x, q, type = 7), q taken
// into [0, 1] as R takes it: index = 1 + (n − 1) q, lo = ⌊index⌋,
// hi = ⌈index⌉ (from 1), h = index − lo; x[lo] where index = lo or
// x[hi] = x[lo], (1 − h) x[lo] + h x[hi] otherwise. NaN for no values.
[[nodiscard]] double type7_quantile(std::span<const double> sorted, double q);

// The normalized distances of one replicate's (or the run's) raw distances,
// in pair order, as the report divides them: analysis::normalize_distance_row
// by analysis::normalizing_constant(pair_count).
[[nodiscard]] std::vector<float> normalized_distances(std::span<const float> raw, std::int32_t pair_count);

// The observed dendrogram whose clusters are supported: the tree, the
// ordination at each of its leaves (leaf k is ordination leaves[k − 1]) and
// the linkage it was made with.
struct ObservedTree {
  Dendrogram tree;
  std::vector<std::int32_t> leaves;
  Linkage linkage = Linkage::average;
};

// The ordinations below each merge of the tree, ascending: merge k (from 1)
// at k − 1.
[[nodiscard]] std::vector<std::vector<std::int32_t>> tree_clusters(const ObservedTree& tree);

struct DistanceSpread {
  double mean = 0.0, lower = 0.0, upper = 0.0;
};

struct PairInterval {
  std::int32_t first = 0, second = 0;
  float distance = 0.0f, normalized = 0.0f;  // the run's own
  DistanceSpread raw_spread;                 // over the replicates with a number
  DistanceSpread normalized_spread;
  std::int64_t undefined = 0;                // replicates whose distance is NaN
};

struct NearestCounts {
  std::int32_t ordination = 0;
  std::vector<std::int64_t> times;  // times[l − 1]: replicates in which l was the one nearest; 0 at its own place
  std::int64_t tied = 0;
  std::int64_t undefined = 0;
};

struct ClusterSupport {
  std::int32_t merge = 0;                 // merge k (from 1) of the observed tree
  std::vector<std::int32_t> ordinations;  // the ordinations below it, ascending
  std::int64_t held = 0;                  // replicates whose dendrogram holds exactly this set
  double support = 0.0;                   // held / replicates
};

struct BootstrapSummary {
  std::int64_t replicates = 0;
  double level = 0.0;
  std::vector<PairInterval> pairs;
  std::vector<NearestCounts> nearest;    // ordination i at i − 1
  std::vector<ClusterSupport> clusters;  // in the order of the tree's merges
  std::int64_t untreed = 0;
};

// Ordination i's nearest in one set of raw distances (pair order): the other
// ordination, or nearest_tied, or nearest_undefined.
inline constexpr std::int32_t nearest_tied = 0;
inline constexpr std::int32_t nearest_undefined = -1;
[[nodiscard]] std::int32_t nearest_ordination(std::span<const float> raw, std::int32_t ordinations,
                                              std::int32_t i);

// Everything from the run's own distances and the raw distances of `replicates`
// replicates (replicate n, from 0, at n * pairs + pair, as
// bootstrap_distances gives them for part 0 of 1). std::invalid_argument
// where the distances or the tree's leaves do not fit the run.
[[nodiscard]] BootstrapSummary summarize_bootstrap(const ObservedDistances& observed,
                                                   std::span<const float> replicate_distances,
                                                   std::int64_t replicates, double level,
                                                   const ObservedTree& tree);

}  // namespace tools
