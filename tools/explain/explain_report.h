#pragma once
// What explain prints: for people, the two ordinations, their distances and
// the pairs, objects and variables of largest share in aligned tables; for R
// and spreadsheets, every pair, object and variable in a tab-separated table.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "tools/explain/contributions.h"
#include "tools/run/loaded_run.h"

namespace tools {

// The text report of ordinations a and b of `run`, their normalized distance
// `normal` and contributions `c`: the `top` first objects and variables (the
// pairs as ranked in `c`). `answers` is the answers file as given, for the
// advice to run check where the distance is NaN.
void write_explain_text(const LoadedRun& run, std::int32_t a, std::int32_t b, float normal,
                        const Contributions& c, std::size_t top, const std::string& answers,
                        std::ostream& out);

// The tab-separated table of every pair, object and variable of `c`, with a
// header line; shares as the shortest decimals that read back as the same
// doubles.
void write_explain_tsv(const LoadedRun& run, const Contributions& c, std::ostream& out);

}  // namespace tools
