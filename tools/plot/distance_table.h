#pragma once
// The distances of a run as a table for scripts (plot --tsv) and for
// people: one row per pair of ordinations, as the pictures and the report
// give them.

#include <string>

#include "tools/run/loaded_run.h"
#include "tools/text/people_table.h"
#include "tools/text/plain_numbers.h"

namespace tools {

// The header line "first second distance normalized", then one row for each
// pair of ordinations i < l in the order (1,2), (1,3), ..., (2,3), ...: their
// names (or numbers), the raw and the normalized distance, each the
// shortest decimal that reads back as the same 32-bit value (NaN as NaN).
[[nodiscard]] std::string distance_table_tsv(const LoadedRun& run);

// The same rows for people, "first second distance normalized", the numbers
// with `digits` significant digits; the note gives the normalizing constant.
[[nodiscard]] PeopleTable distance_people_table(const LoadedRun& run, int digits = default_digits);

}  // namespace tools
