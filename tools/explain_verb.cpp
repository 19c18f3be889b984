// explain: why two ordinations of a run differ, pair by pair, object by
// object and variable by variable.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/distance_report.h"
#include "tools/explain_contributions.h"
#include "tools/explain_heatmap.h"
#include "tools/explain_numbers.h"
#include "tools/explain_verb.h"
#include "tools/messages.h"
#include "tools/run_input.h"
#include "tools/svg_writer.h"
#include "tools/verb_options.h"
#include "tools/verbs.h"

namespace tools {

std::int32_t find_ordination(const std::string& given, const LoadedRun& run) {
  const std::int32_t count = std::max<std::int32_t>(run.parameters.ordination_count, 0);
  if (!given.empty() && given.find_first_not_of("0123456789") == std::string::npos &&
      given.size() <= 9) {
    const std::int32_t i = std::stoi(given);
    if (i >= 1 && i <= count) return i;
    throw InputError("ordination " + given + " is not in the run: it has " +
                     std::to_string(count) + " ordination" + (count == 1 ? "" : "s"));
  }
  std::int32_t found = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::string* name = run.names.find(Names::Kind::ordination, i);
    if (name != nullptr && *name == given) {
      if (found != 0) {
        throw InputError("the name '" + given + "' is that of ordinations " +
                         std::to_string(found) + " and " + std::to_string(i) +
                         ": give the number");
      }
      found = i;
    }
  }
  if (found == 0) {
    throw InputError("no ordination is named '" + given +
                     "': give a number from 1 to " + std::to_string(count) +
                     " or a name of the names file");
  }
  return found;
}

std::string data_file(const LoadedRun& run) {
  std::string name = run.data_file_name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string run_summary(const LoadedRun& run) {
  const auto& p = run.parameters;
  return data_file(run) + ": " + std::to_string(p.object_count) + " objects, " +
         std::to_string(p.variable_count) + " variables, " +
         std::to_string(run.counts.pair_count) + " pairs, " +
         std::to_string(p.ordination_count) + " ordinations, weighting option " +
         std::to_string(p.weighting_option);
}

void write_output_file(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    std::cout << bytes;
    std::cout.flush();
    if (!std::cout) throw InputError("<stdout>: error: cannot write the picture");
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << bytes;
  if (out) out.close();
  if (!out) {
    throw InputError(path + ": error: cannot write the picture: " + std::strerror(errno));
  }
}

std::vector<float> normalized_distances(const LoadedRun& run) {
  const std::int32_t n = run.arrays.distances.ordinations;
  std::vector<float> copy(run.arrays.distances.data,
                          run.arrays.distances.data + static_cast<std::size_t>(n) * n);
  const analysis::DistanceMatrix matrix{copy.data(), n};
  const float constant = analysis::normalizing_constant(run.counts.pair_count);
  for (std::int32_t i = 1; i <= n; ++i) analysis::normalize_distance_row(i, matrix, constant);
  return copy;
}

namespace {

struct ExplainOptions {
  std::string answers;
  std::string first;
  std::string second;
  std::string names;
  std::string output;
  std::size_t top = 10;
  bool tsv = false;
};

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

void print_text(const LoadedRun& run, std::int32_t a, std::int32_t b, float normal,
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
void print_tsv(const LoadedRun& run, const Contributions& c, std::ostream& out) {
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

int run_explain(const ExplainOptions& options) {
  const std::optional<std::string> names = names_path(options.names);
  const LoadedRun run = load_run(options.answers, names);
  const std::int32_t a = find_ordination(options.first, run);
  const std::int32_t b = find_ordination(options.second, run);
  const std::size_t ranked =
      options.tsv ? static_cast<std::size_t>(std::max(run.counts.pair_count, 0)) : options.top;
  const Contributions c = contributions(run.arrays.pair_weights, run.parameters.object_count,
                                        run.parameters.variable_count, a, b, ranked);
  const std::int32_t n = run.arrays.distances.ordinations;
  const float normalized =
      normalized_distances(run)[static_cast<std::size_t>(a - 1) + static_cast<std::size_t>(n) * (b - 1)];
  if (options.output == "-") {
    // Standard output carries the picture alone.
  } else if (options.tsv) {
    print_tsv(run, c, std::cout);
  } else {
    print_text(run, a, b, normalized, c, options.top, options.answers, std::cout);
  }
  std::cout.flush();
  if (!options.output.empty()) {
    if (!c.ranked()) {
      std::cerr << "biplot-tools explain: no picture: "
                << (c.nan_pairs != 0 ? "the distance is NaN" : "the distance is 0") << '\n';
    } else {
      DifferencePicture picture;
      picture.weights = &run.arrays.pair_weights;
      picture.a = a;
      picture.b = b;
      picture.variable_count = run.parameters.variable_count;
      picture.contributions = &c;
      picture.names = &run.names;
      picture.distance_line =
          "distance " + report_number(run.arrays.distances(a, b)) + ", normalized " +
          report_number(normalized);
      picture.run_line = run_summary(run);
      write_output_file(options.output, difference_heatmap_svg(picture));
    }
  }
  return c.nan_pairs != 0 ? 1 : 0;
}

}  // namespace

void add_explain_verb(CLI::App& app, VerbRun& run) {
  auto* verb = app.add_subcommand(
      "explain", "Tell which objects and variables make two ordinations of a run differ.");
  verb->footer(
      "A and B are ordination numbers, from 1, or names from the names file. The shares are "
      "those of the squared distance, the sum of the squared weight differences. Exit status: "
      "0 when the distance is explained; 1 when it is NaN; 2 when the answers, the data or "
      "the names cannot be read, or A or B is not in the run.");
  auto options = std::make_shared<ExplainOptions>();
  add_answers_option(*verb, options->answers);
  verb->add_option("A", options->first, "the first ordination: its number or its name")
      ->required();
  verb->add_option("B", options->second, "the second ordination: its number or its name")
      ->required();
  add_names_option(*verb, options->names);
  verb->add_option("--top", options->top, "how many pairs, objects and variables to list")
      ->default_val(10)
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 31));
  verb->add_flag("--tsv", options->tsv, "every pair, object and variable as a tab-separated table");
  verb->add_option("-o,--output", options->output,
                   "also draw the weight differences as an SVG heatmap in this file; - for "
                   "standard output, which then holds the picture alone");
  verb->callback([&run, options] {
    run = [options] { return run_guarded("explain", [&] { return run_explain(*options); }); };
  });
}

}  // namespace tools
