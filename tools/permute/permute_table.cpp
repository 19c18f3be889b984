#include "tools/permute/permute_table.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/run/report_numbers.h"
#include "tools/run/tsv_field.h"

namespace tools {

namespace {

// The shortest decimal of a double, or with `decimals` fixed ones; a NaN as
// the report writes one (its sign first).
std::string decimal(double value, int decimals = -1) {
  if (std::isnan(value)) return std::signbit(value) ? "-NaN" : "NaN";
  return decimals < 0 ? exact_decimal(value) : fixed_decimals(value, decimals);
}

const char* what_permuted(Permuted what) {
  switch (what) {
    case Permuted::objects: return "the objects of the second ordination of each pair";
    case Permuted::variables: return "the variables of the second ordination of each pair";
    case Permuted::both: return "the objects and, independently, the variables of the second ordination of each pair";
  }
  return "";
}

// Columns a cell takes at a terminal: its characters, counted in UTF-8 (the
// bytes 10xxxxxx continue a character).
std::size_t display_width(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

int p_value_decimals(std::int64_t permutations) {
  int decimals = 0;
  for (double power = 1.0; power < static_cast<double>(permutations) + 1.0; power *= 10.0) ++decimals;
  return std::max(decimals, 3);
}

void write_text_table(std::span<const PairTest> tests, const TestSummary& summary,
                      const Names& names, std::ostream& out) {
  const std::vector<std::string> header = {"first",      "second",     "distance", "normalized",
                                           "null mean",  "null 2.5%",  "null 97.5%", "score",
                                           "p",          "Holm p"};
  const int decimals = p_value_decimals(summary.permutations);
  std::vector<std::vector<std::string>> cells{header};
  for (const PairTest& t : tests) {
    cells.push_back({names.ordination(t.first), names.ordination(t.second), report_number(t.distance),
                     report_number(t.normalized), report_number(t.null_mean), report_number(t.null_lower),
                     report_number(t.null_upper), decimal(t.score, 3), decimal(t.p_value, decimals),
                     decimal(t.holm, decimals)});
  }
  std::vector<std::size_t> widths(header.size(), 0);
  for (const auto& row : cells) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], display_width(row[c]));
  }
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string pad(widths[c] - display_width(row[c]), ' ');
      if (c > 0) line += "  ";
      // The names to the left, the numbers to the right.
      line += c < 2 ? row[c] + pad : pad + row[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
  out << '\n'
      << "Permuted: " << what_permuted(summary.what) << '\n'
      << "Number of permutations: " << summary.permutations << " per pair, seed " << summary.seed
      << '\n'
      << "p: (1 + permutations with a distance at most the observed) / (1 + "
      << summary.permutations << "); Holm-adjusted over " << tests.size()
      << (tests.size() == 1 ? " pair" : " pairs") << '\n'
      << "Score: 1 - distance / null mean (0: no closer than chance, 1: the same pair weights)\n";
}

void write_tsv_table(std::span<const PairTest> tests, const TestSummary& summary,
                     const Names& names, std::ostream& out) {
  out << "first\tsecond\tdistance\tnormalized\tnull_mean\tnull_2.5%\tnull_97.5%\tscore\tp\tp_holm"
         "\tpermuted\tpermutations\tseed\n";
  for (const PairTest& t : tests) {
    out << tsv_field(names.ordination(t.first)) << '\t' << tsv_field(names.ordination(t.second))
        << '\t' << report_number(t.distance) << '\t' << report_number(t.normalized) << '\t'
        << report_number(t.null_mean) << '\t' << report_number(t.null_lower) << '\t'
        << report_number(t.null_upper) << '\t' << decimal(t.score) << '\t' << decimal(t.p_value)
        << '\t' << decimal(t.holm) << '\t' << permuted_name(summary.what) << '\t'
        << summary.permutations << '\t' << summary.seed << '\n';
  }
}

}  // namespace tools
