#include "tools/plot/dendrogram_linkage.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace tools {

std::optional<Linkage> parse_linkage(std::string_view name) {
  if (name == "average") return Linkage::average;
  if (name == "complete") return Linkage::complete;
  if (name == "single") return Linkage::single;
  return std::nullopt;
}

const char* linkage_name(Linkage linkage) {
  switch (linkage) {
    case Linkage::average: return "average";
    case Linkage::complete: return "complete";
    case Linkage::single: return "single";
  }
  return "average";
}

Dendrogram cluster(const std::vector<double>& dissimilarity, std::int32_t leaf_count,
                   Linkage linkage) {
  Dendrogram tree;
  const auto n = static_cast<std::size_t>(std::max<std::int32_t>(leaf_count, 0));
  if (n == 0) return tree;
  if (n == 1) {
    tree.order = {1};
    return tree;
  }
  constexpr double infinity = std::numeric_limits<double>::infinity();
  // Working copy of the upper triangle; a cluster lives at the lowest leaf
  // index among its members.
  std::vector<double> d(dissimilarity.begin(), dissimilarity.begin() + static_cast<std::ptrdiff_t>(n * n));
  const auto at = [&](std::size_t i, std::size_t j) -> double& {
    return i < j ? d[i + n * j] : d[j + n * i];
  };
  std::vector<bool> active(n, true);
  std::vector<double> members(n, 1.0);
  std::vector<std::size_t> nearest(n, 0);
  std::vector<double> nearest_distance(n, infinity);

  // Step 1: each cluster's nearest neighbour among the higher indices, the
  // first one met on a tie.
  const auto find_nearest = [&](std::size_t i) {
    double best = infinity;
    std::size_t which = nearest[i];
    for (std::size_t j = i + 1; j < n; ++j) {
      if (active[j] && at(i, j) < best) {
        best = at(i, j);
        which = j;
      }
    }
    nearest[i] = which;
    nearest_distance[i] = best;
  };
  for (std::size_t i = 0; i + 1 < n; ++i) find_nearest(i);

  // The first index of each merge's two clusters, as they are joined.
  std::vector<std::size_t> first(n - 1), second(n - 1);
  for (std::size_t step = 0; step + 1 < n; ++step) {
    // Step 2: the least distance over the list, the first one met on a tie.
    double least = infinity;
    std::size_t im = n, jm = n;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (active[i] && nearest_distance[i] < least) {
        least = nearest_distance[i];
        im = i;
        jm = nearest[i];
      }
    }
    if (im == n) {
      // Every distance left is infinite: the first two clusters.
      im = static_cast<std::size_t>(std::find(active.begin(), active.end(), true) - active.begin());
      jm = static_cast<std::size_t>(
          std::find(active.begin() + static_cast<std::ptrdiff_t>(im) + 1, active.end(), true) -
          active.begin());
    }
    const std::size_t i2 = std::min(im, jm), j2 = std::max(im, jm);
    first[step] = i2;
    second[step] = j2;
    tree.merges.push_back({0, 0, least});
    active[j2] = false;

    // Step 3: the distances of the new cluster (at i2) to every other one.
    double best = infinity;
    std::size_t which = nearest[i2];
    for (std::size_t k = 0; k < n; ++k) {
      if (!active[k] || k == i2) continue;
      double& to_i = at(i2, k);
      const double to_j = at(j2, k);
      switch (linkage) {
        case Linkage::average:
          to_i = (members[i2] * to_i + members[j2] * to_j) / (members[i2] + members[j2]);
          break;
        case Linkage::complete: to_i = std::max(to_i, to_j); break;
        case Linkage::single: to_i = std::min(to_i, to_j); break;
      }
      if (i2 < k && to_i < best) {
        best = to_i;
        which = k;
      }
    }
    members[i2] += members[j2];
    nearest_distance[i2] = best;
    nearest[i2] = which;

    // Step 4: whoever had one of the two as nearest neighbour looks again.
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (active[i] && (nearest[i] == i2 || nearest[i] == j2)) find_nearest(i);
    }
  }

  // Step 5: R's labels: a leaf -j, a cluster by the number of the merge that
  // made it, a leaf first, the lower number first. Two leaves come in that
  // order already: first[step] is the lower leaf.
  std::vector<std::int32_t> label(n);
  for (std::size_t j = 0; j < n; ++j) label[j] = -static_cast<std::int32_t>(j + 1);
  for (std::size_t step = 0; step + 1 < n; ++step) {
    std::int32_t a = label[first[step]], b = label[second[step]];
    if ((a > 0 && b < 0) || (a > 0 && b > 0 && a > b)) std::swap(a, b);
    tree.merges[step].left = a;
    tree.merges[step].right = b;
    label[first[step]] = static_cast<std::int32_t>(step + 1);
  }

  // Step 6: the leaf order, expanding the last merge left side first.
  std::vector<std::int32_t> pending = {static_cast<std::int32_t>(n - 1)};
  while (!pending.empty()) {
    const std::int32_t node = pending.back();
    pending.pop_back();
    if (node < 0) {
      tree.order.push_back(-node);
      continue;
    }
    const auto& merge = tree.merges[static_cast<std::size_t>(node - 1)];
    pending.push_back(merge.right);
    pending.push_back(merge.left);
  }
  return tree;
}

}  // namespace tools
