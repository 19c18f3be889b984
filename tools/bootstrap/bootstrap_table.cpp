/*
 * Turns the run's distances and the replicates' raw distances into one BootstrapResults, then
 * renders that as tables for people, as tab-separated rows and as warnings. bootstrap_results has
 * to come first: it arranges the dendrogram and has the replicates summarized against that same
 * tree. The renderers only read the finished results. They rely on two parallel orders:
 * summary.pairs[k] goes with the k-th normalized distance, and summary.clusters[k] with merge k of
 * the arrangement's tree, from which the heights are taken.
 */
#include "tools/bootstrap/bootstrap_table.h"

#include <algorithm>
#include <cmath>

#include "tools/bootstrap/support_file.h"
#include "tools/run/tsv_field.h"
#include "tools/shard/ordination_pairs.h"
#include "tools/text/plain_numbers.h"
#include "tools/text/shortest_numbers.h"

namespace tools {

namespace {

// The place of pair (i, l), either order, in pair order.
std::size_t pair_at(std::int32_t i, std::int32_t l, std::int32_t n) {
  // Pairs run (1,2), (1,3), ..., (1,n), (2,3) and so on, so the place is the length of the rows
  // before a plus the offset within row a. For n = 4 and the pair (4,2), a = 1 and b = 3, which
  // gives 4 - 1 + 1 = 4, the fifth pair. The two ordinations must differ, since for equal ones b -
  // a - 1 wraps around.
  const auto a = static_cast<std::size_t>(std::min(i, l) - 1), b = static_cast<std::size_t>(std::max(i, l) - 1);
  return a * static_cast<std::size_t>(n) - a * (a + 1) / 2 + (b - a - 1);
}

// Both counts become doubles before the division, as integer division would make 3 of 4 replicates
// 0 instead of 0.75. With no replicates, a count of 0 gives 0/0, which is NaN.
double share_of(std::int64_t times, std::int64_t replicates) {
  return static_cast<double>(times) / static_cast<double>(replicates);
}

std::string percent_of(std::int64_t times, std::int64_t replicates) {
  return percent_text(100.0 * share_of(times, replicates));
}

// A share as a percentage with the digits it needs: 0.95 -> "95%", 0.025
// -> "2.5%".
std::string percent_of_level(double share) { return plain_number(100.0 * share, most_digits - 2) + "%"; }

const char* drawn_words(Resample what) {
  switch (what) {
    case Resample::objects: return "the objects";
    case Resample::variables: return "the variables";
    case Resample::both: return "the objects and, independently, the variables";
  }
  // Reached only by a value outside the three enumerators; without it such a value would run off
  // the end of a function that must return something.
  return "the objects";
}

// The names of ordinations, "; " apart (a name may hold a comma).
std::string names_of(const Names& names, const std::vector<std::int32_t>& ordinations) {
  std::string text;
  for (const std::int32_t i : ordinations) {
    if (!text.empty()) text += "; ";
    text += names.ordination(i);
  }
  return text;
}

// Takes the normalized distances from its caller, in pair order, because they are looked up by the
// same index k as the summary's pairs. The NaN column exists only if some pair has an undefined
// replicate, so the header, the alignments, each row and the notes all depend on any_nan and must
// change together.
PeopleTable pair_table(const BootstrapResults& results, const std::vector<float>& normalized, int digits) {
  const BootstrapSummary& s = results.summary;
  const bool any_nan = std::any_of(s.pairs.begin(), s.pairs.end(), [](const PairInterval& p) { return p.undefined > 0; });
  PeopleTable table;
  table.title = "Distances: the run's, and the bootstrap mean and " + percent_of_level(s.level) +
                " interval of the normalized distance";
  // The two quantile columns are named from the level: 0.95 gives (1 - 0.95) / 2 = 0.025, shown as
  // "2.5%", and (1 + 0.95) / 2 = 0.975, shown as "97.5%". The second note below reads these names
  // back as header[5] and header[6], so a column put in before them would shift what it quotes.
  table.header = {"first", "second", "distance", "normalized", "mean", percent_of_level((1.0 - s.level) / 2.0),
                  percent_of_level((1.0 + s.level) / 2.0)};
  if (any_nan) table.header.push_back("NaN");
  // Sized from the header, so this has to follow the optional NaN column; only then is
  // aligns.back() the alignment of that column and not of the upper quantile.
  table.aligns.assign(table.header.size(), Align::point);
  table.aligns[0] = table.aligns[1] = Align::left;
  if (any_nan) table.aligns.back() = Align::right;
  for (std::size_t k = 0; k < s.pairs.size(); ++k) {
    const PairInterval& p = s.pairs[k];
    std::vector<std::string> row = {results.names.ordination(p.first), results.names.ordination(p.second),
                                    plain_number(p.distance, digits), plain_number(normalized[k], digits),
                                    plain_number(p.normalized_spread.mean, digits),
                                    plain_number(p.normalized_spread.lower, digits),
                                    plain_number(p.normalized_spread.upper, digits)};
    if (any_nan) row.push_back(std::to_string(p.undefined));
    table.rows.push_back(std::move(row));
  }
  const std::string n = std::to_string(s.replicates);
  table.notes.push_back(n + (s.replicates == 1 ? " replicate" : " replicates") + ", seed " +
                        std::to_string(results.choices.seed) + ": " + drawn_words(results.choices.what) +
                        " drawn with replacement, the same draw for every ordination");
  table.notes.push_back("mean, " + table.header[5] + " and " + table.header[6] +
                        ": of the replicates' normalized distances; the interval between those quantiles "
                        "(R's quantile, type 7)");
  if (any_nan) {
    table.notes.push_back("NaN: replicates whose distance is NaN, left out of the pair's mean and interval");
  }
  return table;
}

// Builds a block of rows for each ordination: the others that were nearest at least once, then the
// tied and the undefined replicates. Because each replicate falls in exactly one of these, the
// shares of a block add up to 100% before rounding.
PeopleTable nearest_table(const BootstrapResults& results) {
  const BootstrapSummary& s = results.summary;
  PeopleTable table;
  table.title = "Nearest: how often each other ordination was the nearest";
  table.header = {"ordination", "nearest", "share"};
  table.aligns = {Align::left, Align::left, Align::point};
  for (const NearestCounts& counts : s.nearest) {
    std::vector<std::int32_t> others;
    for (std::int32_t l = 1; l <= static_cast<std::int32_t>(counts.times.size()); ++l) {
      if (counts.times[static_cast<std::size_t>(l - 1)] > 0) others.push_back(l);
    }
    // The candidates were collected by ascending number, and a stable sort keeps that order among
    // equal counts. For ordination 1 with times {0, 5, 9, 5} the rows come out as 3, 2, 4.
    std::stable_sort(others.begin(), others.end(), [&](std::int32_t a, std::int32_t b) {
      return counts.times[static_cast<std::size_t>(a - 1)] > counts.times[static_cast<std::size_t>(b - 1)];
    });
    std::vector<std::vector<std::string>> rows;
    for (const std::int32_t l : others) {
      rows.push_back({"", results.names.ordination(l),
                      percent_of(counts.times[static_cast<std::size_t>(l - 1)], s.replicates)});
    }
    if (counts.tied > 0) rows.push_back({"", "(tied)", percent_of(counts.tied, s.replicates)});
    if (counts.undefined > 0) rows.push_back({"", "(NaN)", percent_of(counts.undefined, s.replicates)});
    // Only the first row of a block carries the ordination's name, whichever kind of row that is:
    // if every replicate was tied, it stands beside "(tied)". With no replicates counted there is
    // no first row, hence the test.
    if (!rows.empty()) rows.front().front() = results.names.ordination(counts.ordination);
    for (auto& row : rows) table.rows.push_back(std::move(row));
  }
  table.notes.push_back("share: of the replicates, those in which that one was at the least distance; "
                        "(tied): several were; (NaN): a distance was NaN");
  return table;
}

PeopleTable cluster_table(const BootstrapResults& results, int digits) {
  const BootstrapSummary& s = results.summary;
  const std::vector<Dendrogram::Merge>& merges = results.arrangement.tree.merges;
  PeopleTable table;
  table.title = std::string("Tree: the support of every cluster of the ") + linkage_name(results.choices.linkage) +
                "-linkage dendrogram";
  table.header = {"merge", "height", "support", "ordinations"};
  table.aligns = {Align::right, Align::point, Align::point, Align::left};
  for (std::size_t k = 0; k < s.clusters.size(); ++k) {
    const ClusterSupport& c = s.clusters[k];
    // The height comes from the arrangement's merges and the support from the summary, matched by
    // position alone; the two must stay in the same merge order.
    table.rows.push_back({std::to_string(c.merge), plain_number(merges[k].height, digits),
                          percent_text(100.0 * c.support), names_of(results.names, c.ordinations)});
  }
  if (s.clusters.empty()) {
    table.notes.push_back("no dendrogram: fewer than two ordinations have finite distances");
  } else {
    table.notes.push_back(std::string("support: the share of the replicates whose ") +
                          linkage_name(results.choices.linkage) +
                          "-linkage dendrogram of the normalized distances holds a cluster of exactly those "
                          "ordinations");
  }
  if (s.untreed > 0) {
    table.notes.push_back(std::to_string(s.untreed) +
                          (s.untreed == 1 ? " replicate has" : " replicates have") +
                          " a NaN distance among the dendrogram's ordinations: no tree, no support");
  }
  if (!results.arrangement.kept_out.empty()) {
    table.notes.push_back("kept out of the dendrogram for their NaN distances: " +
                          names_of(results.names, results.arrangement.kept_out));
  }
  return table;
}

}  // namespace

// The order of steps matters: the tree is arranged first because the summary counts support for
// its clusters, and distances is moved into the results last because both earlier steps still read
// it.
BootstrapResults bootstrap_results(Names names, ObservedDistances distances,
                                   std::span<const float> replicate_distances, std::int64_t replicates,
                                   const BootstrapChoices& choices) {
  BootstrapResults results;
  results.names = std::move(names);
  results.choices = choices;
  const std::int32_t n = distances.ordinations;
  results.arrangement = arrange_distances(square_matrix(normalized_pairs(distances), n), n, choices.linkage);
  // The summary gets its own copy of the tree, while the arrangement keeps the one whose heights
  // the tables print. Ordinations that were kept out are not among the leaves, so leaf positions
  // have to be translated through this list into ordination numbers.
  ObservedTree tree{results.arrangement.tree, results.arrangement.clustered, choices.linkage};
  // A single ordination has nothing to merge with, so it is handed on as a tree without leaves.
  if (tree.leaves.size() < 2) tree.leaves.clear();
  results.summary = summarize_bootstrap(distances, replicate_distances, replicates, choices.level, tree);
  results.distances = std::move(distances);
  return results;
}

std::vector<double> cluster_supports(const BootstrapResults& results) {
  std::vector<double> supports;
  for (const ClusterSupport& c : results.summary.clusters) supports.push_back(c.support);
  return supports;
}

// The rows are written by position, so the 18 names here and the 18 cells of each kind of row must
// keep the same order. read_support_table looks up "table", "merge", "share" and "ordinations" by
// name: moving a column does not disturb it, renaming one of these does.
std::vector<std::string> bootstrap_tsv_header() {
  return {"table", "first", "second", "distance", "normalized", "mean", "lower", "upper", "normalized_mean",
          "normalized_lower", "normalized_upper", "nan_replicates", "tied", "times", "share", "merge", "height",
          "ordinations"};
}

// Unlike the table for people, this one keeps the ordinations that were never nearest, with times
// 0. Four ordinations give 6 pair rows and 12 nearest rows, since nearest is directed and lists
// both (1,2) and (2,1).
std::vector<std::vector<std::string>> bootstrap_tsv_rows(const BootstrapResults& results) {
  const BootstrapSummary& s = results.summary;
  const std::int32_t n = results.distances.ordinations;
  const std::vector<float> normalized = normalized_pairs(results.distances);
  std::vector<std::vector<std::string>> rows;
  for (std::size_t k = 0; k < s.pairs.size(); ++k) {
    const PairInterval& p = s.pairs[k];
    rows.push_back({"pair", results.names.ordination(p.first), results.names.ordination(p.second),
                    shortest_number(p.distance), shortest_number(normalized[k]),
                    shortest_number(p.raw_spread.mean), shortest_number(p.raw_spread.lower),
                    shortest_number(p.raw_spread.upper), shortest_number(p.normalized_spread.mean),
                    shortest_number(p.normalized_spread.lower), shortest_number(p.normalized_spread.upper),
                    std::to_string(p.undefined), "", "", "", "", "", ""});
  }
  for (const NearestCounts& counts : s.nearest) {
    for (std::int32_t l = 1; l <= n; ++l) {
      if (l == counts.ordination) continue;
      const std::size_t at = pair_at(counts.ordination, l, n);
      const std::int64_t times = counts.times[static_cast<std::size_t>(l - 1)];
      // The undefined and tied counts belong to the first ordination as a whole and are repeated
      // on each of its rows, so adding them up over the rows would count them n - 1 times.
      rows.push_back({"nearest", results.names.ordination(counts.ordination), results.names.ordination(l),
                      shortest_number(results.distances.raw[at]), shortest_number(normalized[at]), "", "", "", "",
                      "", "", std::to_string(counts.undefined), std::to_string(counts.tied), std::to_string(times),
                      shortest_number(share_of(times, s.replicates)), "", "", ""});
    }
  }
  const std::vector<Dendrogram::Merge>& merges = results.arrangement.tree.merges;
  for (std::size_t k = 0; k < s.clusters.size(); ++k) {
    const ClusterSupport& c = s.clusters[k];
    // The untreed count likewise belongs to the whole dendrogram and is repeated for each merge.
    // The word "cluster" is what read_support_table picks these rows by.
    rows.push_back({"cluster", "", "", "", "", "", "", "", "", "", "", std::to_string(s.untreed), "",
                    std::to_string(c.held), shortest_number(c.support), std::to_string(c.merge),
                    shortest_number(merges[k].height), cluster_members_text(c.ordinations)});
  }
  return rows;
}

std::string bootstrap_tsv(const BootstrapResults& results) {
  return tsv_table(bootstrap_tsv_header(), bootstrap_tsv_rows(results));
}

std::vector<PeopleTable> bootstrap_people_tables(const BootstrapResults& results, int digits) {
  const std::vector<float> normalized = normalized_pairs(results.distances);
  return {pair_table(results, normalized, digits), nearest_table(results), cluster_table(results, digits)};
}

std::string bootstrap_text(const BootstrapResults& results, int digits) {
  return people_tables_text(bootstrap_people_tables(results, digits));
}

std::vector<std::string> bootstrap_warnings(const BootstrapResults& results) {
  std::vector<std::string> warnings;
  const BootstrapSummary& s = results.summary;
  for (const PairInterval& p : s.pairs) {
    const std::string pair = results.names.labelled(Names::Kind::ordination, p.first) + " and " +
                             results.names.labelled(Names::Kind::ordination, p.second);
    // A pair gets at most one warning: a NaN in the run's own distance takes precedence, and the
    // count of NaN replicates is then not reported.
    if (std::isnan(p.distance)) {
      warnings.push_back(pair + ": the run's distance is NaN");
    } else if (p.undefined > 0) {
      warnings.push_back(pair + ": " + std::to_string(p.undefined) + " of the " + std::to_string(s.replicates) +
                         " replicates give a NaN distance, left out of its mean and interval");
    }
  }
  return warnings;
}

}  // namespace tools
