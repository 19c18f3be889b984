#pragma once
// A bootstrap run split over machines: one part's replicate distances as a
// part file, and the results of the whole run back from its parts merged.
//
// A bootstrap part is of verb "bootstrap", replicates the bootstrap's, values
// one raw distance per pair of type f32 (as bootstrap_distances gives them);
// its settings "seed", "resample" (objects, variables or both), "level" (the
// shortest decimal of the double) and "linkage"; its context the run's
// distances and its ordinations' names (tools/shard/run_context.h).

#include <span>

#include "tools/bootstrap/bootstrap_replicates.h"
#include "tools/bootstrap/bootstrap_table.h"
#include "tools/run/loaded_run.h"
#include "tools/shard/part_file.h"

namespace tools {

// The part: `distances` as bootstrap_distances gives them for `shard` and
// `settings`.
[[nodiscard]] PartFile bootstrap_part(const LoadedRun& run, const BootstrapSettings& settings, Linkage linkage,
                                      Shard shard, std::span<const float> distances);

// The results of the whole run from its parts merged (merge_parts).
// PartFileError "FILE:LINE: ..." where a record or setting is damaged or
// the values do not fit the pairs.
[[nodiscard]] BootstrapResults bootstrap_results_of(const ParsedPart& whole);

}  // namespace tools
