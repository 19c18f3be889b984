/*
 * Turns the contributions of one pair of ordinations into text for people or tab-separated rows
 * for scripts. Both outputs start from the same summary figures and then follow the rankings in
 * the order they were given, without sorting again. They part ways when no share is defined: the
 * text explains why and stops after the figures, while the TSV still lists the pairs with their
 * weights. The text rounds to the digits asked for; the TSV has no such setting and writes its
 * numbers through shortest_number.
 */
#include "tools/explain/explain_report.h"

#include <algorithm>
#include <vector>

#include "analysis/distance_report.h"
#include "tools/run/tsv_field.h"
#include "tools/text/shortest_numbers.h"
#include "tools/text/text_columns.h"

namespace tools {

namespace {

// The four figures of the pair, in the order both outputs give them.
struct Summary {
  // The pointers are not owned; summary_of fills them with string literals, which outlive every
  // table.
  const char* label;      // for people
  const char* statistic;  // for scripts
  float value;
};

std::vector<Summary> summary_of(const LoadedRun& run, std::int32_t a, std::int32_t b, float normal,
                                const Contributions& c) {
  // The squared distance shown is the 32-bit sum, whereas the shares are parts of squared_total,
  // the sum in double. The two can differ slightly through rounding.
  return {{"distance", "distance", run.arrays.distances(a, b)},
          {"normalized distance", "normalized_distance", normal},
          {"normalizing constant", "normalizing_constant",
           analysis::normalizing_constant(run.counts.pair_count)},
          {"squared distance", "squared_distance", c.squared_distance}};
}

PeopleTable group_table(const char* kind, const char* plural, const std::vector<GroupContribution>& ranking,
                        std::size_t top, const LoadedRun& run, bool objects) {
  const std::size_t shown = std::min(top, ranking.size());
  // Both counts come from the whole ranking, not from the rows shown, so the title can name more
  // entries than the table lists. Cumulative shares 50, 87.5, 100 give 1 for half and 2 for four
  // fifths.
  const std::size_t half = leading_count(ranking, 50.0);
  const std::size_t most = leading_count(ranking, 80.0);
  PeopleTable table;
  table.title = std::string(objects ? "Objects" : "Variables") + " by share: the first " + std::to_string(half) +
                " of " + std::to_string(ranking.size()) + " make half of the squared distance, the first " +
                std::to_string(most) + " four fifths";
  table.header = {"rank", kind, "share", "cumulative"};
  table.aligns = {Align::right, Align::left, Align::point, Align::point};
  for (std::size_t k = 0; k < shown; ++k) {
    const GroupContribution& g = ranking[k];
    table.rows.push_back({std::to_string(k + 1), objects ? run.names.object(g.index) : run.names.variable(g.index),
                          percent_text(g.share), percent_text(g.cumulative)});
  }
  if (shown < ranking.size()) {
    // The rows left out hold whatever the last row shown has not yet reached: with 2 of 3 shown
    // and a cumulative share of 87.5, one more entry holds 12.5 percent, and `kind` is used as the
    // singular.
    const std::size_t rest = ranking.size() - shown;
    table.notes.push_back("... and " + std::to_string(rest) + " more " + (rest == 1 ? kind : plural) + ", " +
                          percent_text(100.0 - ranking[shown - 1].cumulative));
  }
  return table;
}

}  // namespace

std::vector<PeopleTable> explain_people_tables(const LoadedRun& run, std::int32_t a, std::int32_t b, float normal,
                                               const Contributions& c, std::size_t top,
                                               const std::string& answers, int digits) {
  std::vector<PeopleTable> tables(1);
  // This reference points into `tables`, and a later push_back may move the elements. Everything
  // that touches `figures`, including a call of `said`, therefore has to come before the first
  // push_back below.
  PeopleTable& figures = tables.front();
  figures.aligns = {Align::left, Align::point};
  for (const Summary& s : summary_of(run, a, b, normal, c)) {
    figures.rows.push_back({s.label, plain_number(s.value, digits)});
  }
  // Ends the report early: adds the reason under the figures and returns a copy of `tables`, which
  // then holds that one table.
  const auto said = [&](std::string why) {
    figures.notes.push_back("");
    figures.notes.push_back(std::move(why));
    return tables;
  };
  // The order of these three tests matters, because ranked() is false in all three cases. Once
  // NaNs and an empty run are ruled out, an unranked result can only mean that the differences are
  // all 0.
  if (c.nan_pairs != 0) {
    return said("The distance is NaN: " + std::to_string(c.nan_pairs) + " of " + std::to_string(c.pair_count) +
                " pairs have a NaN weight in A or in B, so no share can be told (biplot-tools check " + answers +
                " tells where the NaNs come from).");
  }
  if (c.pair_count == 0) return said("The run has no object-variable pairs: nothing contributes to the distance.");
  if (!c.ranked()) return said("A and B have the same weights: no pair contributes to their distance.");

  PeopleTable pairs;
  pairs.title = "The " + std::to_string(c.pairs.size()) + " pairs of largest share, of " +
                std::to_string(c.pair_count);
  pairs.header = {"rank", "object", "variable", "weight A", "weight B", "A - B", "share", "cumulative"};
  pairs.aligns = {Align::right, Align::left,  Align::left,  Align::point,
                  Align::point, Align::point, Align::point, Align::point};
  // The pairs were already cut to the number wanted when they were ranked, so all of them are
  // listed; `top` limits only the object and variable tables.
  for (std::size_t k = 0; k < c.pairs.size(); ++k) {
    const PairContribution& p = c.pairs[k];
    pairs.rows.push_back({std::to_string(k + 1), run.names.object(p.object), run.names.variable(p.variable),
                          plain_number(p.weight_a, digits), plain_number(p.weight_b, digits),
                          plain_number(p.difference, digits), percent_text(p.share), percent_text(p.cumulative)});
  }
  tables.push_back(std::move(pairs));
  tables.push_back(group_table("object", "objects", c.objects, top, run, true));
  tables.push_back(group_table("variable", "variables", c.variables, top, run, false));
  return tables;
}

std::string explain_text(const LoadedRun& run, std::int32_t a, std::int32_t b, float normal,
                         const Contributions& c, std::size_t top, const std::string& answers,
                         int digits) {
  return "A: " + run.names.labelled(Names::Kind::ordination, a) + "\n" +
         "B: " + run.names.labelled(Names::Kind::ordination, b) + "\n" + run_summary(run) + "\n\n" +
         people_tables_text(explain_people_tables(run, a, b, normal, c, top, answers, digits));
}

// Each row must fill the same 13 columns, with empty fields where a column does not apply to its
// kind. A new column therefore means changing the header and the runs of tabs in each kind of row
// together.
void write_explain_tsv(const LoadedRun& run, std::int32_t a, std::int32_t b, float normal,
                       const Contributions& c, std::ostream& out) {
  std::string table =
      "kind\trank\tobject\tobject_name\tvariable\tvariable_name\tweight_a\tweight_b\t"
      "difference\tshare\tcumulative_share\tstatistic\tvalue\n";
  // Rows gather in memory and go out once they reach 1 MiB (1 << 20 bytes), so a run with many
  // pairs neither builds the whole table in memory nor writes row by row. The final call with
  // `last` set writes what remains below that size.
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
  // The last fields of a row: its shares (none where empty), and no
  // statistic.
  const auto shares = [&](const std::string& share, const std::string& cumulative) {
    // Expects the nine columns before the shares to be written, each with its tab. The two closing
    // tabs leave statistic and value empty, and since the row is complete here, this is where the
    // buffer may be written out.
    table += share + '\t' + cumulative + "\t\t\n";
    flush(false);
  };
  for (const Summary& s : summary_of(run, a, b, normal, c)) {
    // The statistic is column 12, so eleven tabs follow the kind.
    table += "summary\t\t\t\t\t\t\t\t\t\t\t";
    table += s.statistic;
    table += '\t' + shortest_number(s.value) + '\n';
  }
  const auto pair_row = [&](const std::string& rank, std::int32_t pair, float wa, float wb,
                            float difference) {
    const std::int32_t variables = run.parameters.variable_count;
    // Undoes the object-by-object numbering from 1: with 3 variables, pair 5 is object 4 / 3 + 1 =
    // 2 and variable 4 % 3 + 1 = 2. A run without variables has no pairs, so the division is not
    // reached with 0.
    const std::int32_t object = (pair - 1) / variables + 1, variable = (pair - 1) % variables + 1;
    table += "pair\t";
    field(rank);
    field(std::to_string(object));
    field(run.names.object(object));
    field(std::to_string(variable));
    field(run.names.variable(variable));
    field(shortest_number(wa));
    field(shortest_number(wb));
    field(shortest_number(difference));
  };
  if (!c.ranked()) {
    // No share is defined: every pair as it stands, in pair order.
    for (std::int32_t p = 1; p <= c.pair_count; ++p) {
      // The ranked list is empty in this case, so the weights are read from the run itself. The
      // difference is again taken in 32 bits, and a NaN weight carries through to it.
      const float wa = run.arrays.pair_weights(a, p), wb = run.arrays.pair_weights(b, p);
      pair_row("", p, wa, wb, wa - wb);
      shares("", "");
    }
    flush(true);
    return;
  }
  for (std::size_t k = 0; k < c.pairs.size(); ++k) {
    const PairContribution& p = c.pairs[k];
    pair_row(std::to_string(k + 1), p.pair, p.weight_a, p.weight_b, p.difference);
    shares(shortest_number(p.share), shortest_number(p.cumulative));
  }
  for (std::size_t k = 0; k < c.objects.size(); ++k) {
    const GroupContribution& g = c.objects[k];
    table += "object\t";
    field(std::to_string(k + 1));
    field(std::to_string(g.index));
    field(run.names.object(g.index));
    // Five empty columns: variable, its name, both weights and the difference.
    table += "\t\t\t\t\t";
    shares(shortest_number(g.share), shortest_number(g.cumulative));
  }
  for (std::size_t k = 0; k < c.variables.size(); ++k) {
    const GroupContribution& g = c.variables[k];
    table += "variable\t";
    field(std::to_string(k + 1));
    // The object columns stay empty here, and the three tabs after the name skip the weights and
    // the difference.
    table += "\t\t";
    field(std::to_string(g.index));
    field(run.names.variable(g.index));
    table += "\t\t\t";
    shares(shortest_number(g.share), shortest_number(g.cumulative));
  }
  flush(true);
}

}  // namespace tools
