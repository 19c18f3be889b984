#pragma once
// The permutation test split into parts (`permute --shard K/N`): the null
// distances of one part's permutations, in the layout of part files, and
// the whole run's again in the layout of null_distances once the parts are
// merged.

#include <cstdint>
#include <span>
#include <vector>

#include "tools/permute/null_distances.h"
#include "tools/shard/replicate_shard.h"

namespace tools {

// The null distances of the part's permutations: the n-th permutation of
// the part (number shard_replicate(shard, n)) has pair `pair`'s permuted
// distance at n * pairs + pair. Each is the very value null_distances gives
// for that pair and permutation: the same draw_permutation, and
// permuted_distance's sums, which are the report's. Threaded as
// null_distances, each value in its own place.
[[nodiscard]] std::vector<float> shard_null_distances(const WeightRows& rows, const NullSettings& settings,
                                                      Shard shard);

// Values of every permutation in replicate order (as merge_parts gives
// them, each a 32-bit value widened), `pairs` to a permutation, in the
// order of null_distances: pair * permutations + (r - 1).
[[nodiscard]] std::vector<float> pair_ordered(std::span<const double> values, std::int64_t permutations,
                                              std::size_t pairs);

}  // namespace tools
