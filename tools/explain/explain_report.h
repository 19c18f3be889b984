#pragma once
// What explain prints: for people, the two ordinations, their distances and
// the pairs, objects and variables of largest share in tables of plain
// numbers aligned on their points; for R and spreadsheets, the distances and
// every pair, object and variable in one tab-separated table.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/explain/contributions.h"
#include "tools/run/loaded_run.h"
#include "tools/text/people_table.h"
#include "tools/text/plain_numbers.h"

namespace tools {

// The tables of the text report below its first lines: the four figures of
// the pair (without a header; where no share can be told, a note says why),
// then, where the pairs are ranked, the pairs, the objects and the variables
// of largest share, each under its title line, the rest of the objects and
// of the variables told in a note. The arguments are explain_text's.
[[nodiscard]] std::vector<PeopleTable> explain_people_tables(const LoadedRun& run, std::int32_t a, std::int32_t b,
                                                             float normal, const Contributions& c, std::size_t top,
                                                             const std::string& answers,
                                                             int digits = default_digits);

// The text report of ordinations a and b of `run`, their normalized distance
// `normal` and contributions `c`: the `top` first objects and variables (the
// pairs as ranked in `c`), every number with `digits` significant digits
// and every share in percent with one decimal. `answers` is the answers file
// as given, for the advice to run check where the distance is NaN.
[[nodiscard]] std::string explain_text(const LoadedRun& run, std::int32_t a, std::int32_t b,
                                       float normal, const Contributions& c, std::size_t top,
                                       const std::string& answers, int digits = default_digits);

// One tab-separated table with a header line, every value the shortest
// decimal that reads back as the same bits (the weights and distances as
// 32-bit values, the shares as doubles). Its column `kind` tells what a row
// is:
//   summary    the distance, normalized distance, normalizing constant and
//              squared distance of a and b, in the columns statistic and
//              value, first;
//   pair       every pair of `c`, ranked, with its weights, difference and
//              share; where `c` ranks none (the distance is NaN or 0) every
//              pair in pair order with its weights and difference, without
//              rank or share;
//   object, variable   every object and variable of `c`, ranked.
// The columns a row does not concern are empty. Written a megabyte at a
// time: a run's pairs may be millions of rows.
void write_explain_tsv(const LoadedRun& run, std::int32_t a, std::int32_t b, float normal,
                       const Contributions& c, std::ostream& out);

}  // namespace tools
