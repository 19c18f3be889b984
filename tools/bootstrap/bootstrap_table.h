#pragma once
// What `biplot-tools bootstrap` says of a run: for every pair of ordinations
// the run's raw and normalized distance with the bootstrap mean and
// percentile interval; for every ordination how often each other one was its
// nearest; for every cluster of the run's dendrogram (the one plot draws)
// its support. Tables for people and one tab-separated table for scripts,
// made from the same results, whether they come from a whole run or from its
// parts merged.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/bootstrap/bootstrap_replicates.h"
#include "tools/bootstrap/bootstrap_summary.h"
#include "tools/plot/distance_arrangement.h"
#include "tools/run/names.h"
#include "tools/shard/observed_distances.h"
#include "tools/text/people_table.h"

namespace tools {

// What the results depend on beside the run and the replicates.
struct BootstrapChoices {
  Resample what = Resample::objects;
  std::uint64_t seed = 1;
  double level = 0.95;
  Linkage linkage = Linkage::average;
};

struct BootstrapResults {
  Names names;                      // the ordinations' names
  ObservedDistances distances;      // the run's own, in pair order
  BootstrapChoices choices;
  DistanceArrangement arrangement;  // the run's dendrogram, as plot arranges it
  BootstrapSummary summary;
};

// The results from the run's distances and the raw distances of all
// `replicates` replicates, as bootstrap_distances gives them: the observed
// tree is arrange_distances of the run's normalized distances with the
// chosen linkage, plot's own, so that its merges are the ones plot draws.
[[nodiscard]] BootstrapResults bootstrap_results(Names names, ObservedDistances distances,
                                                 std::span<const float> replicate_distances,
                                                 std::int64_t replicates, const BootstrapChoices& choices);

// The support of every merge of the run's dendrogram, in merge order: what
// plot draws at its nodes (DistancePicture::support).
[[nodiscard]] std::vector<double> cluster_supports(const BootstrapResults& results);

// The columns of the tab-separated table, one table for all three kinds of
// row, told apart by the first column:
//   table              pair, nearest or cluster
//   first second       pair: its ordinations; nearest: an ordination and another
//   distance normalized  the run's distance of the two (pair, nearest)
//   mean lower upper   pair: mean and percentile interval of the raw distance
//   normalized_mean normalized_lower normalized_upper   the same of the normalized one
//   nan_replicates     pair: replicates whose distance is NaN; nearest: those in which the
//                      first's nearest cannot be known; cluster: those without a tree
//   tied               nearest: replicates in which several share the least distance
//   times share        nearest: replicates in which the second was the first's nearest, and
//                      their share; cluster: replicates whose tree holds it, its support
//   merge height ordinations   cluster: the merge (from 1), its height, the ordinations below
//                      it by number, one space apart
// Cells that do not belong to a row's kind are empty.
[[nodiscard]] std::vector<std::string> bootstrap_tsv_header();

// Every pair, then for every ordination every other one, then every merge;
// distances as the shortest decimals of their 32-bit values, the
// replicates' statistics of their 64-bit ones, NaN as "NaN".
[[nodiscard]] std::vector<std::vector<std::string>> bootstrap_tsv_rows(const BootstrapResults& results);

[[nodiscard]] std::string bootstrap_tsv(const BootstrapResults& results);

// The tables for people: the distances with their intervals (of the
// normalized distance), the nearest ordinations (only those that ever were,
// most often first), the clusters with their support; numbers with `digits`
// significant digits; each table's notes say how to read it.
[[nodiscard]] std::vector<PeopleTable> bootstrap_people_tables(const BootstrapResults& results, int digits);

[[nodiscard]] std::string bootstrap_text(const BootstrapResults& results, int digits);

// The warnings, one line each: a pair whose run's distance is NaN, or some
// of whose replicates' distances are.
[[nodiscard]] std::vector<std::string> bootstrap_warnings(const BootstrapResults& results);

}  // namespace tools
