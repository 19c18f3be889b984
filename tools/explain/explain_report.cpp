#include "tools/explain/explain_report.h"

#include <algorithm>
#include <vector>

#include "analysis/distance_report.h"
#include "tools/run/report_numbers.h"
#include "tools/run/tsv_field.h"
#include "tools/svg/svg_writer.h"

namespace tools {

namespace {

// A column of a text table: its heading, its cells, and which side it keeps.
struct Column {
  std::string heading;
  bool left = false;
  std::vector<std::string> cells;
};

void print_table(const std::vector<Column>& columns, std::ostream& out) {
  std::vector<std::size_t> widths;
  for (const Column& c : columns) {
    std::size_t width = shown_length(c.heading);
    for (const std::string& cell : c.cells) width = std::max(width, shown_length(cell));
    widths.push_back(width);
  }
  const std::size_t rows = columns.empty() ? 0 : columns.front().cells.size();
  bool headings = false;
  for (const Column& c : columns) headings = headings || !c.heading.empty();
  for (std::size_t r = headings ? 0 : 1; r <= rows; ++r) {
    std::string line;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const std::string& cell = r == 0 ? columns[k].heading : columns[k].cells[r - 1];
      const std::string pad(widths[k] - shown_length(cell), ' ');
      const bool last = k + 1 == columns.size();
      line += k == 0 ? " " : "  ";
      line += columns[k].left ? cell + (last ? "" : pad) : pad + cell;
    }
    out << line << '\n';
  }
}

std::string percent(double share) { return fixed_decimals(share, 2) + "%"; }

void print_groups(const char* kind, const char* plural, const std::vector<GroupContribution>& ranking,
                  std::size_t top, const LoadedRun& run, bool objects, std::ostream& out) {
  const std::size_t shown = std::min(top, ranking.size());
  const std::size_t half = leading_count(ranking, 50.0);
  const std::size_t most = leading_count(ranking, 80.0);
  out << "\n" << (objects ? "Objects" : "Variables") << " by share: the first " << half << " of "
      << ranking.size() << " make half of the squared distance, the first " << most
      << " four fifths\n";
  Column rank{"rank", false, {}}, name{kind, true, {}}, share{"share", false, {}},
      cumulative{"cumulative", false, {}};
  for (std::size_t k = 0; k < shown; ++k) {
    const GroupContribution& g = ranking[k];
    rank.cells.push_back(std::to_string(k + 1));
    name.cells.push_back(objects ? run.names.object(g.index) : run.names.variable(g.index));
    share.cells.push_back(percent(g.share));
    cumulative.cells.push_back(percent(g.cumulative));
  }
  print_table({rank, name, share, cumulative}, out);
  if (shown < ranking.size()) {
    const std::size_t rest = ranking.size() - shown;
    out << " ... and " << rest << " more " << (rest == 1 ? kind : plural) << ", "
        << percent(100.0 - ranking[shown - 1].cumulative) << "\n";
  }
}

}  // namespace

void write_explain_text(const LoadedRun& run, std::int32_t a, std::int32_t b, float normal,
                        const Contributions& c, std::size_t top, const std::string& answers,
                        std::ostream& out) {
  const float distance = run.arrays.distances(a, b);
  out << "A: " << run.names.labelled(Names::Kind::ordination, a) << "\n"
      << "B: " << run.names.labelled(Names::Kind::ordination, b) << "\n"
      << run_summary(run) << "\n\n";
  print_table({{"", true, {"distance", "normalized distance", "normalizing constant",
                           "squared distance"}},
               {"", true,
                {report_number(distance), report_number(normal),
                 report_number(analysis::normalizing_constant(run.counts.pair_count)),
                 report_number(c.squared_distance)}}},
              out);
  if (c.nan_pairs != 0) {
    out << "\nThe distance is NaN: " << c.nan_pairs << " of " << c.pair_count
        << " pairs have a NaN weight in A or in B, so no share can be told (biplot-tools check "
        << answers << " tells where the NaNs come from).\n";
    return;
  }
  if (c.pair_count == 0) {
    out << "\nThe run has no object-variable pairs: nothing contributes to the distance.\n";
    return;
  }
  if (!c.ranked()) {
    out << "\nA and B have the same weights: no pair contributes to their distance.\n";
    return;
  }
  out << "\nThe " << c.pairs.size() << " pairs of largest share, of " << c.pair_count << "\n";
  Column rank{"rank", false, {}}, object{"object", true, {}}, variable{"variable", true, {}},
      wa{"weight A", false, {}}, wb{"weight B", false, {}}, difference{"A - B", false, {}},
      share{"share", false, {}}, cumulative{"cumulative", false, {}};
  for (std::size_t k = 0; k < c.pairs.size(); ++k) {
    const PairContribution& p = c.pairs[k];
    rank.cells.push_back(std::to_string(k + 1));
    object.cells.push_back(run.names.object(p.object));
    variable.cells.push_back(run.names.variable(p.variable));
    wa.cells.push_back(report_number(p.weight_a));
    wb.cells.push_back(report_number(p.weight_b));
    difference.cells.push_back(report_number(p.difference));
    share.cells.push_back(percent(p.share));
    cumulative.cells.push_back(percent(p.cumulative));
  }
  print_table({rank, object, variable, wa, wb, difference, share, cumulative}, out);
  print_groups("object", "objects", c.objects, top, run, true, out);
  print_groups("variable", "variables", c.variables, top, run, false, out);
}

// The table is built in memory and written a megabyte at a time: a run's
// pairs may be millions of rows.
void write_explain_tsv(const LoadedRun& run, const Contributions& c, std::ostream& out) {
  std::string table =
      "kind\trank\tobject\tobject_name\tvariable\tvariable_name\tweight_a\tweight_b\t"
      "difference\tshare\tcumulative_share\n";
  const auto flush = [&](bool last) {
    if (last || table.size() >= (std::size_t{1} << 20)) {
      out.write(table.data(), static_cast<std::streamsize>(table.size()));
      table.clear();
    }
  };
  const auto field = [&](const std::string& text) {
    table += tsv_field(text);
    table += '\t';
  };
  const auto shares = [&](double share, double cumulative) {
    table += exact_decimal(share);
    table += '\t';
    table += exact_decimal(cumulative);
    table += '\n';
    flush(false);
  };
  for (std::size_t k = 0; k < c.pairs.size(); ++k) {
    const PairContribution& p = c.pairs[k];
    table += "pair\t";
    field(std::to_string(k + 1));
    field(std::to_string(p.object));
    field(run.names.object(p.object));
    field(std::to_string(p.variable));
    field(run.names.variable(p.variable));
    field(table_number(p.weight_a));
    field(table_number(p.weight_b));
    field(table_number(p.difference));
    shares(p.share, p.cumulative);
  }
  for (std::size_t k = 0; k < c.objects.size(); ++k) {
    const GroupContribution& g = c.objects[k];
    table += "object\t";
    field(std::to_string(k + 1));
    field(std::to_string(g.index));
    field(run.names.object(g.index));
    table += "\t\t\t\t\t";
    shares(g.share, g.cumulative);
  }
  for (std::size_t k = 0; k < c.variables.size(); ++k) {
    const GroupContribution& g = c.variables[k];
    table += "variable\t";
    field(std::to_string(k + 1));
    table += "\t\t";
    field(std::to_string(g.index));
    field(run.names.variable(g.index));
    table += "\t\t\t";
    shares(g.share, g.cumulative);
  }
  flush(true);
}

}  // namespace tools
