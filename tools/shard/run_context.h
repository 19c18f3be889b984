#pragma once
// What every part of a run carries of the run itself, whichever verb made
// it: the fingerprint of the run's inputs, its own distances, and the names
// of its ordinations as context records
//
//   name I TEXT          ordination I (from 1) is called TEXT
//
// one for each ordination the names file names, in order, so that merge
// labels the table as the unsplit run does.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/run/loaded_run.h"
#include "tools/run/names.h"
#include "tools/shard/part_file.h"

namespace tools {

// input_fingerprint of what the run is made of: its counts and weighting
// option, the data file's name, the bits of every coordinate, and the names
// of its ordinations, objects and variables. Two runs with one fingerprint
// give the same results, however their files were written.
[[nodiscard]] std::uint64_t run_fingerprint(const LoadedRun& run);

[[nodiscard]] std::vector<std::string> names_context(const Names& names, std::int32_t ordinations);

// The names among a part's context (other records are passed over): the
// ordinations named, and nothing else. PartFileError "FILE:LINE: ..." at a
// damaged record.
[[nodiscard]] Names read_names_context(const ParsedPart& part);

// The part of `run` that a verb fills with its settings, more context and
// values: its verb, shard, fingerprint, replicates and values per replicate,
// and as context the run's distances (distances_context) and its names.
[[nodiscard]] PartFile run_part(std::string verb, const LoadedRun& run, Shard shard, std::int64_t replicates,
                                std::size_t values_per_replicate, PartValueType type);

// The value of the setting `name` of a part; PartFileError where the part
// has none.
[[nodiscard]] const std::string& part_setting(const ParsedPart& part, std::string_view name);

// The setting "seed" as a number from 0 to 2^64 - 1; PartFileError where
// the part has none or it is not one.
[[nodiscard]] std::uint64_t part_seed(const ParsedPart& part);

// The line of the setting `name` (or of the settings' end where it is not
// there), for a message about its value.
[[nodiscard]] std::int64_t setting_line(const ParsedPart& part, std::string_view name);

}  // namespace tools
