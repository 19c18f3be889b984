#pragma once
// The permutation test split over machines: one part's null distances as a
// part file, and the tests of the whole run back from its parts merged.
//
// A permute part is of verb "permute", replicates the permutations, values
// one null distance per pair of type f32 (as shard_null_distances gives
// them); its settings "seed" and "permute" (objects, variables or both); its
// context the run's distances and its ordinations' names
// (tools/shard/run_context.h).

#include <span>
#include <vector>

#include "tools/permute/null_distances.h"
#include "tools/permute/pair_tests.h"
#include "tools/permute/permute_table.h"
#include "tools/run/loaded_run.h"
#include "tools/run/names.h"
#include "tools/shard/part_file.h"

namespace tools {

// What permute's table is made of.
struct PermutationResults {
  std::vector<PairTest> tests;
  TestSummary summary;
  Names names;
};

// The part: `null` as shard_null_distances gives it for `shard` and
// `settings`.
[[nodiscard]] PartFile permutation_part(const LoadedRun& run, const NullSettings& settings, Shard shard,
                                        std::span<const float> null);

// The tests of the whole run from its parts merged (merge_parts), as
// pair_tests gives them for the unsplit run. PartFileError "FILE:LINE: ..."
// where a record or setting is damaged or the values do not fit the pairs.
[[nodiscard]] PermutationResults permutation_results_of(const ParsedPart& whole);

}  // namespace tools
