#pragma once
// What `biplot-tools relate` says of a run: for every pair of ordinations,
// beside the program's raw and normalized distance, symmetric Procrustes
// (m12², r) and RV on the object points and on the variable points, with
// their permutation p-values and Holm's adjustment. Tables for people and
// one tab-separated table for scripts, made from the same results, whether
// they come from a whole run or from its parts merged.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/relate/relate_permutations.h"
#include "tools/run/names.h"
#include "tools/shard/observed_distances.h"
#include "tools/text/people_table.h"

namespace tools {

struct RelateResults {
  Names names;                              // the ordinations' names
  ObservedDistances distances;              // the run's own, in pair order
  std::vector<FaultyConfiguration> faults;  // the configurations without statistics
  std::vector<PairRelation> relations;      // in pair order
  std::int64_t permutations = 0;
  std::uint64_t seed = 0;
};

// The results from the run's observed statistics and the null values of all
// its permutations, as relate_null gives them (relate_tests).
[[nodiscard]] RelateResults relate_results(Names names, ObservedDistances distances,
                                           std::span<const PairAgreement> observed,
                                           std::vector<FaultyConfiguration> faults, std::span<const double> null,
                                           std::int64_t permutations, std::uint64_t seed);

// The columns of the tab-separated table:
//   first second distance normalized
//   procrustes_objects_m2 procrustes_objects_r p_procrustes_objects
//   procrustes_variables_m2 procrustes_variables_r p_procrustes_variables
//   rv_objects p_rv_objects rv_variables p_rv_variables
//   p_holm_procrustes_objects p_holm_procrustes_variables p_holm_rv_objects p_holm_rv_variables
[[nodiscard]] std::vector<std::string> relate_tsv_header();

// One row per pair: the names, the distances as the shortest decimals of
// their 32-bit values, the statistics and p-values of their 64-bit ones,
// NaN as "NaN"; the p columns empty where there were no permutations.
[[nodiscard]] std::vector<std::vector<std::string>> relate_tsv_rows(const RelateResults& results);

// The header and the rows as text.
[[nodiscard]] std::string relate_tsv(const RelateResults& results);

// The tables for people: the objects' statistics, then the variables', each
// pair with its normalized distance; numbers with `digits` significant
// digits, p-values with their floor; the last table's notes say what each
// figure is, how the permutations were made and what the floor is.
[[nodiscard]] std::vector<PeopleTable> relate_people_tables(const RelateResults& results, int digits);

// Those tables as text.
[[nodiscard]] std::string relate_text(const RelateResults& results, int digits);

// The warnings of the results, one line each ("ordination 3 (name): ..."):
// every configuration without statistics, and why.
[[nodiscard]] std::vector<std::string> relate_warnings(const RelateResults& results);

// Whether a figure of the table is NaN: a distance, or a statistic of a
// configuration without variance or with a coordinate that is not finite.
[[nodiscard]] bool relate_has_nan(const RelateResults& results);

}  // namespace tools
