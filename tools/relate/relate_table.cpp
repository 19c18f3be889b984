/*
 * Lays out the results of a run as tables for people, as tab-separated rows for scripts and as
 * warnings. relate_results gathers names, distances, faults and tests into one RelateResults,
 * which the other functions read without changing it. Relations and distances are matched by
 * position, so both must be in the same pair order. Whether permutations is above 0 decides if
 * p-values appear: set_table drops their columns, while the tab-separated rows keep them empty so
 * that the columns stay in place.
 */
#include "tools/relate/relate_table.h"

#include <cmath>

#include "tools/run/tsv_field.h"
#include "tools/text/plain_numbers.h"
#include "tools/text/shortest_numbers.h"

namespace tools {

namespace {

// This and the two selectors below let set_table serve objects and variables with the same code.
const Agreement& agreement_of(const PairRelation& r, PointSet set) {
  return set == PointSet::objects ? r.objects : r.variables;
}

const PermutationTest& procrustes_test(const PairRelation& r, PointSet set) {
  return set == PointSet::objects ? r.procrustes_objects : r.procrustes_variables;
}

const PermutationTest& rv_test(const PairRelation& r, PointSet set) {
  return set == PointSet::objects ? r.rv_objects : r.rv_variables;
}

// A p-value for scripts: empty without permutations.
std::string tsv_p(double p, std::int64_t permutations) {
  // The count decides, not the value: a NaN p from a run with permutations is still written, which
  // tells an undefined test from one not made.
  return permutations > 0 ? shortest_number(p) : std::string();
}

const char* fault_words(ConfigurationFault fault) {
  // Faults other than zero_variance get the second wording, so a new kind needs its own branch.
  // none does not come from faulty_configurations, which leaves it out.
  return fault == ConfigurationFault::zero_variance ? "all lie at one place (zero variance)"
                                                    : "have a coordinate that is NaN or infinite";
}

// The table of one set of points.
PeopleTable set_table(const RelateResults& results, PointSet set, const std::vector<float>& normalized, int digits) {
  // Header and rows both branch on this and must add the same columns in the same order: 10 with
  // permutations, 6 without.
  const bool tested = results.permutations > 0;
  PeopleTable table;
  table.title = set == PointSet::objects
                    ? "Objects: symmetric Procrustes and RV of the ordinations' object points"
                    : "Variables: symmetric Procrustes and RV of the ordinations' variable points";
  table.header = {"first", "second", "normalized", "m12²", "r"};
  if (tested) table.header.insert(table.header.end(), {"p(r)", "Holm p(r)"});
  table.header.push_back("RV");
  if (tested) table.header.insert(table.header.end(), {"p(RV)", "Holm p(RV)"});
  // Sized from the header, so this has to follow the last column added to it.
  table.aligns.assign(table.header.size(), Align::point);
  table.aligns[0] = table.aligns[1] = Align::left;
  const auto p_text = [&](double p) { return p_value_text(p, results.permutations, digits); };
  for (std::size_t k = 0; k < results.relations.size(); ++k) {
    // k is the pair's number, shared by relations and normalized.
    const PairRelation& r = results.relations[k];
    const Agreement& a = agreement_of(r, set);
    std::vector<std::string> row = {results.names.ordination(r.first), results.names.ordination(r.second),
                                    plain_number(normalized[k], digits), plain_number(a.m12_squared, digits),
                                    plain_number(a.r, digits)};
    if (tested) {
      row.push_back(p_text(procrustes_test(r, set).p));
      row.push_back(p_text(procrustes_test(r, set).holm));
    }
    row.push_back(plain_number(a.rv, digits));
    if (tested) {
      row.push_back(p_text(rv_test(r, set).p));
      row.push_back(p_text(rv_test(r, set).holm));
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace

RelateResults relate_results(Names names, ObservedDistances distances, std::span<const PairAgreement> observed,
                             std::vector<FaultyConfiguration> faults, std::span<const double> null,
                             std::int64_t permutations, std::uint64_t seed) {
  RelateResults results;
  results.names = std::move(names);
  results.distances = std::move(distances);
  results.faults = std::move(faults);
  // Throws std::invalid_argument when null does not fit the pairs and permutations, and then no
  // results are returned.
  results.relations = relate_tests(observed, null, permutations);
  results.permutations = permutations;
  results.seed = seed;
  return results;
}

std::vector<std::string> relate_tsv_header() {
  // These 18 names are tied to the values in relate_tsv_rows by position alone: a column added or
  // moved here must be added or moved there too.
  return {"first",
          "second",
          "distance",
          "normalized",
          "procrustes_objects_m2",
          "procrustes_objects_r",
          "p_procrustes_objects",
          "procrustes_variables_m2",
          "procrustes_variables_r",
          "p_procrustes_variables",
          "rv_objects",
          "p_rv_objects",
          "rv_variables",
          "p_rv_variables",
          "p_holm_procrustes_objects",
          "p_holm_procrustes_variables",
          "p_holm_rv_objects",
          "p_holm_rv_variables"};
}

std::vector<std::vector<std::string>> relate_tsv_rows(const RelateResults& results) {
  const std::vector<float> normalized = normalized_pairs(results.distances);
  const std::int64_t n = results.permutations;
  std::vector<std::vector<std::string>> rows;
  for (std::size_t k = 0; k < results.relations.size(); ++k) {
    const PairRelation& r = results.relations[k];
    // The distances stay 32-bit on their way to shortest_number: 0.1 held in 32 bits is written
    // 0.1, whereas widened to double it would need 0.10000000149011612.
    rows.push_back({results.names.ordination(r.first), results.names.ordination(r.second),
                    shortest_number(results.distances.raw[k]), shortest_number(normalized[k]),
                    shortest_number(r.objects.m12_squared), shortest_number(r.objects.r),
                    tsv_p(r.procrustes_objects.p, n), shortest_number(r.variables.m12_squared),
                    shortest_number(r.variables.r), tsv_p(r.procrustes_variables.p, n),
                    shortest_number(r.objects.rv), tsv_p(r.rv_objects.p, n), shortest_number(r.variables.rv),
                    tsv_p(r.rv_variables.p, n), tsv_p(r.procrustes_objects.holm, n),
                    tsv_p(r.procrustes_variables.holm, n), tsv_p(r.rv_objects.holm, n),
                    tsv_p(r.rv_variables.holm, n)});
  }
  return rows;
}

std::string relate_tsv(const RelateResults& results) {
  return tsv_table(relate_tsv_header(), relate_tsv_rows(results));
}

std::vector<PeopleTable> relate_people_tables(const RelateResults& results, int digits) {
  // Worked out once and used for both tables, so their normalized columns agree.
  const std::vector<float> normalized = normalized_pairs(results.distances);
  std::vector<PeopleTable> tables = {set_table(results, PointSet::objects, normalized, digits),
                                     set_table(results, PointSet::variables, normalized, digits)};
  // A reference into tables, so nothing may be added to that vector while notes is in use: growth
  // could move its elements. The notes speak of both tables and therefore follow the last.
  std::vector<std::string>& notes = tables.back().notes;
  // An empty note is a spacer; people_table_html skips it.
  notes.push_back("");
  notes.push_back("normalized: the distance of the pair weights, which see every object with every variable");
  notes.push_back("m12²: 0 where two configurations are alike up to translation, rotation, reflection and scale; "
                  "r = √(1 − m12²) (vegan's protest)");
  notes.push_back("RV: 1 where they are alike up to translation, rotation, reflection and scale "
                  "(ade4's RV.rtest, FactoMineR's coeffRV)");
  // Without permutations the tables have no p columns, so the notes on them are left out as well.
  if (results.permutations > 0) {
    const std::string n = std::to_string(results.permutations);
    const std::size_t pairs = results.relations.size();
    notes.push_back(n + (results.permutations == 1 ? " permutation" : " permutations") +
                    " of each pair, seed " + std::to_string(results.seed) +
                    ": the points of the second ordination relabelled, objects for the objects, variables for "
                    "the variables");
    notes.push_back("p(r): (1 + permutations with r at least the observed) / (1 + " + n +
                    "); p(RV) likewise; Holm: adjusted over the " + std::to_string(pairs) +
                    (pairs == 1 ? " pair" : " pairs") + ", statistic by statistic");
    notes.push_back(p_value_floor_note(results.permutations, digits));
  }
  return tables;
}

std::string relate_text(const RelateResults& results, int digits) {
  return people_tables_text(relate_people_tables(results, digits));
}

std::vector<std::string> relate_warnings(const RelateResults& results) {
  std::vector<std::string> warnings;
  // An ordination at fault in both sets gets two warnings, one for each set of points.
  for (const FaultyConfiguration& f : results.faults) {
    const char* set = point_set_name(f.set);
    warnings.push_back(results.names.labelled(Names::Kind::ordination, f.ordination) + ": its " + set + " " +
                       fault_words(f.fault) + ": Procrustes and RV on the " + set + " of its pairs are NaN");
  }
  return warnings;
}

bool relate_has_nan(const RelateResults& results) {
  // A fault answers at once, since the statistics of its pairs are NaN.
  if (!results.faults.empty()) return true;
  for (const float d : results.distances.raw) {
    if (std::isnan(d)) return true;
  }
  // The p-values are not looked at: without permutations they are NaN in every relation, though
  // the tables do not show them.
  for (const PairRelation& r : results.relations) {
    for (const Agreement* a : {&r.objects, &r.variables}) {
      if (std::isnan(a->m12_squared) || std::isnan(a->r) || std::isnan(a->rv)) return true;
    }
  }
  return false;
}

}  // namespace tools
