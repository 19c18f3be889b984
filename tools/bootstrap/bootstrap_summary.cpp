/*
 * Condenses replicate distances into intervals for pairs, nearest-neighbour counts for ordinations
 * and support for the clusters of the observed tree. Everything reads the same flat array,
 * replicate after replicate in pair order, so its shape is checked before use. For the clusters,
 * each replicate gets a tree of its own over the observed tree's leaves, and a cluster counts as
 * held when the same set of leaves appears in that tree. Leaf sets are compared as bit sets, where
 * a bit stands for a position in the leaf list and not for an ordination number. Replicates with
 * undefined distances are counted apart at each stage.
 */
#include "tools/bootstrap/bootstrap_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "analysis/distance_report.h"
#include "tools/shard/ordination_pairs.h"

namespace tools {

namespace {

// Stands for a result that has nothing to be computed from. Being a NaN it compares unequal even
// to itself, so test it with std::isnan.
const double undefined = -std::numeric_limits<double>::quiet_NaN();

// The report's normalized value of one raw distance.
float normalized_value(float raw, float constant) { return normalized_distance(raw, constant); }

// The place of pair (i, l), i < l, in pair order.
std::size_t pair_index(std::int32_t i, std::int32_t l, std::int32_t n) {
  const auto a = static_cast<std::size_t>(i - 1), b = static_cast<std::size_t>(l - 1);
  const auto size = static_cast<std::size_t>(n);
  // The first two terms count the pairs in the rows before i, the last the place within the row.
  // For (2, 4) of 4 ordinations, a = 1 and b = 3 give 4 - 1 + 1 = 4, the fifth pair.
  return a * size - a * (a + 1) / 2 + (b - a - 1);
}

// Takes the two ordinations in either order, but they must differ: an ordination has no pair with
// itself, and the index would wrap around.
float pair_value(std::span<const float> values, std::int32_t i, std::int32_t l, std::int32_t n) {
  return i < l ? values[pair_index(i, l, n)] : values[pair_index(l, i, n)];
}

// The leaf sets below the merges of a tree, one bit per leaf, `words` words
// each, merge k (from 1) at (k − 1) * words.
std::vector<std::uint64_t> merge_sets(const Dendrogram& tree, std::size_t words) {
  std::vector<std::uint64_t> sets(tree.merges.size() * words, 0);
  for (std::size_t k = 0; k < tree.merges.size(); ++k) {
    std::uint64_t* set = &sets[k * words];
    // A negative side is a leaf, numbered from 1: -70 is leaf 69 from 0, bit 5 of word 1. A
    // positive side is the number of an earlier merge, whose set must already be complete, so the
    // merges have to be visited in order.
    for (const std::int32_t side : {tree.merges[k].left, tree.merges[k].right}) {
      if (side < 0) {
        const auto leaf = static_cast<std::size_t>(-side - 1);
        set[leaf / 64] |= std::uint64_t{1} << (leaf % 64);
      } else {
        const std::uint64_t* below = &sets[static_cast<std::size_t>(side - 1) * words];
        for (std::size_t w = 0; w < words; ++w) set[w] |= below[w];
      }
    }
  }
  return sets;
}

DistanceSpread spread_of(std::span<const double> in_order, std::vector<double>& sorted, double level) {
  DistanceSpread spread{undefined, undefined, undefined};
  if (in_order.empty()) return spread;
  double sum = 0.0;
  // Summed in replicate order, before sorting, because the rounding of a floating-point sum
  // depends on the order of its terms.
  for (const double v : in_order) sum += v;
  spread.mean = sum / static_cast<double>(in_order.size());
  // `sorted` is the caller's buffer, overwritten here, so that its memory is reused from pair to
  // pair.
  sorted.assign(in_order.begin(), in_order.end());
  std::sort(sorted.begin(), sorted.end());
  // The two tails share what the level leaves out: 0.95 asks for the quantiles at 0.025 and 0.975.
  spread.lower = type7_quantile(sorted, (1.0 - level) / 2.0);
  spread.upper = type7_quantile(sorted, (1.0 + level) / 2.0);
  return spread;
}

}  // namespace

// `x` must be in ascending order and free of NaN; neither is checked.
double type7_quantile(std::span<const double> x, double q) {
  if (x.empty() || std::isnan(q)) return undefined;
  q = std::clamp(q, 0.0, 1.0);
  // The index counts from 1 and may fall between two values. For 999 values and q = 0.025 it is 1
  // + 998 * 0.025 = 25.95, so the result is 0.05 times the 25th value plus 0.95 times the 26th.
  const double index = 1.0 + static_cast<double>(x.size() - 1) * q;
  const double lo = std::floor(index), hi = std::ceil(index);
  const double at_lo = x[static_cast<std::size_t>(lo) - 1];
  const double at_hi = x[static_cast<std::size_t>(hi) - 1];
  // A whole index needs no interpolation, and equal neighbours are returned as they are, without
  // the rounding of a weighted sum.
  if (!(index > lo) || at_hi == at_lo) return at_lo;
  const double h = index - lo;
  return (1.0 - h) * at_lo + h * at_hi;
}

std::vector<float> normalized_distances(std::span<const float> raw, std::int32_t pair_count) {
  return normalized_pairs(ObservedDistances{0, pair_count, std::vector<float>(raw.begin(), raw.end())});
}

std::int32_t nearest_ordination(std::span<const float> raw, std::int32_t ordinations, std::int32_t i) {
  std::int32_t nearest = nearest_undefined;
  float least = std::numeric_limits<float>::infinity();
  bool tied = false;
  for (std::int32_t l = 1; l <= ordinations; ++l) {
    if (l == i) continue;
    const float d = pair_value(raw, i, l, ordinations);
    // One NaN among the distances of i makes the answer undefined, since the missing distance
    // might have been the least.
    if (std::isnan(d)) return nearest_undefined;
    // The first candidate is taken whatever its distance; an infinite one would not pass d <
    // least. A new least also clears an earlier tie: 0.2, 0.2, 0.1 ends untied at the third.
    if (nearest == nearest_undefined || d < least) {
      nearest = l;
      least = d;
      tied = false;
    } else if (d == least) {
      tied = true;
    }
  }
  return tied ? nearest_tied : nearest;
}

std::vector<std::vector<std::int32_t>> tree_clusters(const ObservedTree& observed_tree) {
  const std::vector<std::int32_t>& leaves = observed_tree.leaves;
  // Rounded up to whole words: 64 leaves take one word, 65 take two.
  const std::size_t words = (leaves.size() + 63) / 64;
  const std::vector<std::uint64_t> sets = merge_sets(observed_tree.tree, words);
  std::vector<std::vector<std::int32_t>> clusters(observed_tree.tree.merges.size());
  for (std::size_t k = 0; k < clusters.size(); ++k) {
    const std::uint64_t* set = &sets[k * words];
    for (std::size_t leaf = 0; leaf < leaves.size(); ++leaf) {
      // Translates bit positions to ordination numbers: with leaves 2, 5, 7, bits 0 and 2 give the
      // cluster 2, 7.
      if ((set[leaf / 64] >> (leaf % 64)) & 1) clusters[k].push_back(leaves[leaf]);
    }
    std::sort(clusters[k].begin(), clusters[k].end());
  }
  return clusters;
}

BootstrapSummary summarize_bootstrap(const ObservedDistances& observed, std::span<const float> replicate_distances,
                                     std::int64_t replicates, double level, const ObservedTree& observed_tree) {
  BootstrapSummary summary;
  const std::int32_t n = observed.ordinations;
  const std::size_t pairs = ordination_pair_count(n);
  const auto count = static_cast<std::size_t>(std::max<std::int64_t>(replicates, 0));
  const float constant = analysis::normalizing_constant(observed.pair_count);
  // The indexing below relies on these sizes and does not check them again.
  if (observed.raw.size() != pairs || replicate_distances.size() != count * pairs) {
    throw std::invalid_argument("replicate distances of another shape than the run's");
  }
  summary.replicates = replicates;
  summary.level = level;
  const auto replicate = [&](std::size_t r) { return replicate_distances.subspan(r * pairs, pairs); };

  // Step 1: each pair's mean and interval, raw and normalized.
  const std::vector<float> observed_normalized = normalized_distances(observed.raw, observed.pair_count);
  std::vector<double> raw, normalized, sorted;
  for (const OrdinationPair& pair : ordination_pairs(n)) {
    PairInterval interval;
    interval.first = pair.first;
    interval.second = pair.second;
    const std::size_t at = pair_index(pair.first, pair.second, n);
    interval.distance = observed.raw[at];
    interval.normalized = observed_normalized[at];
    raw.clear();
    normalized.clear();
    for (std::size_t r = 0; r < count; ++r) {
      const float d = replicate(r)[at];
      // An undefined replicate is left out of the mean and interval, which then rest on the
      // remaining ones; the count tells how many are missing.
      if (std::isnan(d)) {
        ++interval.undefined;
        continue;
      }
      raw.push_back(d);
      normalized.push_back(normalized_value(d, constant));
    }
    interval.raw_spread = spread_of(raw, sorted, level);
    interval.normalized_spread = spread_of(normalized, sorted, level);
    summary.pairs.push_back(interval);
  }

  // Step 2: each ordination's nearest, replicate by replicate.
  for (std::int32_t i = 1; i <= n; ++i) {
    NearestCounts counts;
    counts.ordination = i;
    counts.times.assign(static_cast<std::size_t>(n), 0);
    for (std::size_t r = 0; r < count; ++r) {
      // Each replicate adds to exactly one counter, so the times, ties and undefined cases of an
      // ordination sum to the replicate count. Its own entry in `times` stays 0.
      const std::int32_t nearest = nearest_ordination(replicate(r), n, i);
      if (nearest == nearest_undefined) {
        ++counts.undefined;
      } else if (nearest == nearest_tied) {
        ++counts.tied;
      } else {
        ++counts.times[static_cast<std::size_t>(nearest - 1)];
      }
    }
    summary.nearest.push_back(std::move(counts));
  }

  // Step 3: the observed clusters, and each replicate's tree over the same
  // ordinations.
  const std::vector<std::int32_t>& leaves = observed_tree.leaves;
  const auto leaf_count = static_cast<std::int32_t>(leaves.size());
  // Fewer than two leaves form no cluster, so the summary goes back with its pairs and nearest
  // counts alone.
  if (leaf_count < 2) return summary;
  // A binary tree over m leaves has m - 1 merges, the size `order` is given below. The leaf
  // numbers are checked because they index the replicate distances.
  if (observed_tree.tree.merges.size() + 1 != leaves.size() ||
      std::any_of(leaves.begin(), leaves.end(), [&](std::int32_t i) { return i < 1 || i > n; })) {
    throw std::invalid_argument("a tree whose leaves are not ordinations of the run");
  }
  const std::size_t words = (leaves.size() + 63) / 64;
  const std::vector<std::uint64_t> observed_sets = merge_sets(observed_tree.tree, words);
  const auto set_of = [&](const std::vector<std::uint64_t>& sets, std::size_t k) {
    return std::span<const std::uint64_t>(&sets[k * words], words);
  };
  std::vector<std::vector<std::int32_t>> members = tree_clusters(observed_tree);
  for (std::size_t k = 0; k < members.size(); ++k) {
    ClusterSupport cluster;
    cluster.merge = static_cast<std::int32_t>(k + 1);
    cluster.ordinations = std::move(members[k]);
    summary.clusters.push_back(std::move(cluster));
  }
  // Orders merges by the words of their sets. The order has no meaning of its own; it must merely
  // be the one the binary search below uses.
  const auto before = [&](const std::vector<std::uint64_t>& sets) {
    return [&sets, &set_of](std::size_t a, std::size_t b) {
      const auto x = set_of(sets, a), y = set_of(sets, b);
      return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    };
  };
  const auto size = static_cast<std::size_t>(leaf_count);
  std::vector<double> sub(size * size, 0.0);
  std::vector<std::size_t> order(size - 1);
  for (std::size_t r = 0; r < count; ++r) {
    bool defined = true;
    for (std::size_t x = 0; x < size && defined; ++x) {
      for (std::size_t y = x + 1; y < size && defined; ++y) {
        const float d = pair_value(replicate(r), leaves[x], leaves[y], n);
        defined = !std::isnan(d);
        // Fills just the cells with x < y; the others keep their initial 0. The tree is built from
        // normalized distances, not raw ones.
        sub[x + size * y] = normalized_value(d, constant);
      }
    }
    // Without a full set of distances no tree is built, and the loops above stop at the first NaN.
    if (!defined) {
      ++summary.untreed;
      continue;
    }
    // The same leaves, in the same positions, and the same linkage as the observed tree make the
    // bit sets of both trees comparable.
    const std::vector<std::uint64_t> sets = merge_sets(cluster(sub, leaf_count, observed_tree.linkage), words);
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), before(sets));
    for (std::size_t k = 0; k < summary.clusters.size(); ++k) {
      const auto wanted = set_of(observed_sets, k);
      // Binary search for the first set not below the wanted one; the cluster is held if that set
      // equals it. How its members were joined further down does not matter.
      const auto found = std::partition_point(order.begin(), order.end(), [&](std::size_t m) {
        const auto s = set_of(sets, m);
        return std::lexicographical_compare(s.begin(), s.end(), wanted.begin(), wanted.end());
      });
      if (found != order.end() && std::equal(wanted.begin(), wanted.end(), set_of(sets, *found).begin())) {
        ++summary.clusters[k].held;
      }
    }
  }
  for (ClusterSupport& cluster : summary.clusters) {
    // The divisor includes replicates without a tree, which thus count against the cluster: 800
    // held of 999 with 9 untreed gives 800 / 999, about 0.801, not 800 / 990.
    cluster.support = count == 0 ? undefined : static_cast<double>(cluster.held) / static_cast<double>(count);
  }
  return summary;
}

}  // namespace tools
