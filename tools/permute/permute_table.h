#pragma once
// The table of `biplot-tools permute`: one line per pair of ordinations,
// labelled by name, as aligned text for people or tab-separated for R and
// spreadsheets.
//
// Distances, null means and quantiles are shown as the program's report
// prints a real (report_number). The text shows p-values with enough
// decimals to tell 1 / (1 + permutations) apart from 0, and the score with
// three; the tab-separated table gives both as the shortest decimal that
// reads back as the same double.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "tools/permute/null_distances.h"
#include "tools/permute/pair_tests.h"
#include "tools/run/names.h"

namespace tools {

struct TestSummary {
  Permuted what = Permuted::objects;
  std::int64_t permutations = 0;
  std::uint64_t seed = 0;
};

// Decimals the text gives p-values: at least 3, and enough that
// 1 / (1 + permutations) does not round to 0.
[[nodiscard]] int p_value_decimals(std::int64_t permutations);

// The aligned table, then the lines saying what was permuted, how many
// times and with which seed, and how p and the score are read.
void write_text_table(std::span<const PairTest> tests, const TestSummary& summary,
                      const Names& names, std::ostream& out);

// A header line, then one line per pair; the settings in the last columns.
void write_tsv_table(std::span<const PairTest> tests, const TestSummary& summary,
                     const Names& names, std::ostream& out);

}  // namespace tools
