#pragma once
// Agglomerative clustering of a dissimilarity matrix, merge by merge as R's
// hclust makes it (the stored-matrix algorithm with a nearest-neighbour
// list, Lance-Williams updates in double precision), so that the same matrix
// gives the same merges, heights and leaf order. Where distances tie, the
// pair met first wins: the lower first index, then the lower second index.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tools {

enum class Linkage { average, complete, single };

[[nodiscard]] std::optional<Linkage> parse_linkage(std::string_view name);
[[nodiscard]] const char* linkage_name(Linkage linkage);

// The tree in R's form: merge k (from 1) joins `left` and `right`, each a
// leaf -j (leaf j, from 1) or an earlier merge +k; a leaf is written before
// a merge, and of two leaves or two merges the lower number comes first.
// `order` lists the leaves from top to bottom (or left to right) of the
// drawing: the last merge's left side, then its right side, recursively.
struct Dendrogram {
  struct Merge {
    std::int32_t left = 0;
    std::int32_t right = 0;
    double height = 0.0;
  };
  std::vector<Merge> merges;       // leaf_count - 1 of them
  std::vector<std::int32_t> order;  // leaf_count leaves
};

// `dissimilarity` holds leaf_count × leaf_count values, element (i, j) at
// i + leaf_count·j (leaves from 0 here); only i < j is read: the upper
// triangle, which must be free of NaN. One leaf: no merge, order {1}.
[[nodiscard]] Dendrogram cluster(const std::vector<double>& dissimilarity,
                                 std::int32_t leaf_count, Linkage linkage);

}  // namespace tools
