#pragma once
// The table of `biplot-tools permute`: one line per pair of ordinations,
// labelled by name, as aligned text for people or tab-separated for R and
// spreadsheets.
//
// The text shows every number with a fixed count of significant digits
// (plain_number), p-values at the smallest the permutations allow as
// "< 0.001", with that floor stated once under the table. The tab-separated
// table gives the distances, null means and quantiles as the shortest
// decimals that read back as the same 32-bit values, and the score and the
// p-values as those of their doubles.

#include <cstdint>
#include <span>
#include <string>

#include "tools/permute/null_distances.h"
#include "tools/permute/pair_tests.h"
#include "tools/run/names.h"
#include "tools/text/people_table.h"
#include "tools/text/plain_numbers.h"

namespace tools {

struct TestSummary {
  Permuted what = Permuted::objects;
  std::int64_t permutations = 0;
  std::uint64_t seed = 0;
};

// The table for people: a row per pair; its notes the floor of the p-values
// where a p-value reaches it, a blank line, then the lines saying what was
// permuted, how many times and with which seed, and how p and the score are
// read.
[[nodiscard]] PeopleTable permute_people_table(std::span<const PairTest> tests, const TestSummary& summary,
                                               const Names& names, int digits = default_digits);

// That table as aligned text.
[[nodiscard]] std::string permute_text(std::span<const PairTest> tests, const TestSummary& summary,
                                       const Names& names, int digits = default_digits);

// A header line, then one line per pair; the settings in the last columns.
[[nodiscard]] std::string permute_tsv(std::span<const PairTest> tests, const TestSummary& summary,
                                      const Names& names);

}  // namespace tools
