#pragma once
// A relate run split over machines: one part's permuted statistics as a part
// file, and the results of the whole run back from its parts merged.
//
// A relate part is of verb "relate", replicates the permutations, values
// relate_values_per_permutation of type f64 (as relate_null gives them);
// its setting "seed"; its context the run's distances, its ordinations'
// names (tools/shard/run_context.h) and the observed statistics and faults
// (tools/relate/relate_context.h).

#include <span>
#include <vector>

#include "tools/relate/relate_permutations.h"
#include "tools/relate/relate_table.h"
#include "tools/run/loaded_run.h"
#include "tools/shard/part_file.h"

namespace tools {

// The part: `null` as relate_null gives it for `shard` and `settings`.
[[nodiscard]] PartFile relate_part(const LoadedRun& run, std::span<const PairAgreement> observed,
                                   std::span<const FaultyConfiguration> faults, const RelateNullSettings& settings,
                                   Shard shard, std::vector<double> null);

// The results of the whole run from its parts merged (merge_parts).
// PartFileError "FILE:LINE: ..." where a record or setting is damaged or
// the values do not fit the pairs.
[[nodiscard]] RelateResults relate_results_of(const ParsedPart& whole);

}  // namespace tools
