/*
 * Formats the finished pair tests as a table for people, with rounded numbers and explanatory
 * notes, or as tab-separated text with shortest numbers. Both take the tests in the order given
 * and compute no statistics of their own. The columns are tied to their headers by position alone,
 * so a header and its cells must change together.
 */
#include "tools/permute/permute_table.h"

#include <vector>

#include "tools/run/tsv_field.h"
#include "tools/text/shortest_numbers.h"

namespace tools {

namespace {

const char* what_permuted(Permuted what) {
  switch (what) {
    case Permuted::objects: return "the objects of the second ordination of each pair";
    case Permuted::variables: return "the variables of the second ordination of each pair";
    case Permuted::both: return "the objects and, independently, the variables of the second ordination of each pair";
  }
  return "";
}

}  // namespace

PeopleTable permute_people_table(std::span<const PairTest> tests, const TestSummary& summary,
                                 const Names& names, int digits) {
  PeopleTable table;
  table.header = {"first",     "second",    "distance",   "normalized", "null mean",
                  "null 2.5%", "null 97.5%", "score",     "p",          "Holm p"};
  table.aligns.assign(table.header.size(), Align::point);
  // The two name columns are the exception to aligning on the decimal point.
  table.aligns[0] = table.aligns[1] = Align::left;
  const std::int64_t n = summary.permutations;
  const double floor = p_value_floor(n);
  bool at_floor = false;
  table.rows.reserve(tests.size());
  for (const PairTest& t : tests) {
    // Comparisons with NaN are false, so pairs with undefined statistics do not bring in the note
    // about the floor.
    at_floor = at_floor || t.p_value <= floor || t.holm <= floor;
    // Ten cells, in the order of table.header.
    table.rows.push_back({names.ordination(t.first), names.ordination(t.second),
                          plain_number(t.distance, digits), plain_number(t.normalized, digits),
                          plain_number(t.null_mean, digits), plain_number(t.null_lower, digits),
                          plain_number(t.null_upper, digits), plain_number(t.score, digits),
                          p_value_text(t.p_value, n, digits), p_value_text(t.holm, n, digits)});
  }
  if (at_floor) table.notes.push_back(p_value_floor_note(n, digits));
  table.notes.push_back("");
  table.notes.push_back(std::string("Permuted: ") + what_permuted(summary.what));
  table.notes.push_back("Number of permutations: " + std::to_string(n) + " per pair, seed " +
                        std::to_string(summary.seed));
  // The formulas in this note and the next are those pair_tests computes; a change there must be
  // repeated in these texts.
  table.notes.push_back("p: (1 + permutations with a distance at most the observed) / (1 + " +
                        std::to_string(n) + "); Holm-adjusted over " + std::to_string(tests.size()) +
                        (tests.size() == 1 ? " pair" : " pairs"));
  table.notes.push_back("Score: 1 - distance / null mean (0: no closer than chance, 1: the same pair weights)");
  return table;
}

std::string permute_text(std::span<const PairTest> tests, const TestSummary& summary,
                         const Names& names, int digits) {
  return people_table_text(permute_people_table(tests, summary, names, digits));
}

std::string permute_tsv(std::span<const PairTest> tests, const TestSummary& summary,
                        const Names& names) {
  std::string table =
      "first\tsecond\tdistance\tnormalized\tnull_mean\tnull_2.5%\tnull_97.5%\tscore\tp\tp_holm"
      "\tpermuted\tpermutations\tseed\n";
  // The last three columns are the same for the whole run, so they are built once and repeated on
  // every row, which lets a row be read without the rest of the file.
  const std::string settings = std::string(permuted_name(summary.what)) + '\t' +
                               std::to_string(summary.permutations) + '\t' +
                               std::to_string(summary.seed) + '\n';
  for (const PairTest& t : tests) {
    // The order of the fields must follow the header above. The braced list holds temporary
    // strings that live until this inner loop ends, so binding `field` by reference is valid.
    for (const std::string& field :
         {tsv_field(names.ordination(t.first)), tsv_field(names.ordination(t.second)),
          shortest_number(t.distance), shortest_number(t.normalized), shortest_number(t.null_mean),
          shortest_number(t.null_lower), shortest_number(t.null_upper), shortest_number(t.score),
          shortest_number(t.p_value), shortest_number(t.holm)}) {
      table += field;
      // Every field gets a tab after it, the tenth included, so `settings` can follow directly as
      // columns eleven to thirteen and end the row with its newline.
      table += '\t';
    }
    table += settings;
  }
  return table;
}

}  // namespace tools
