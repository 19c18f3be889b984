#pragma once
// The page of `biplot-tools report`: the whole comparison of a run on one
// HTML page that a person can mail to a colleague. It holds everything it
// shows (its style, its pictures as inline SVG, its tables for download as
// data URLs), loads nothing and runs no script; the same inputs and
// settings give the same bytes.
//
// Its sections, in order: the run (its files, counts and option, the
// settings of the page), the check's findings, the distances, the heatmap
// with its tree (the bootstrap support at its nodes), the permutation test,
// Procrustes and RV beside the distance, the bootstrap's intervals, nearest
// ordinations and tree support, then the explanation of the closest and of
// the farthest pair (their figures, pairs, objects and variables of largest
// share, and their difference heatmaps). Every table can be downloaded as
// the bytes its verb's --tsv writes with the same settings. Where the run
// stops (as check finds), the page holds the run and the check alone; a
// section its settings or the run leave out says so in a line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/plot/dendrogram_linkage.h"
#include "tools/run/run_files.h"
#include "tools/text/plain_numbers.h"

namespace tools {

// The explanations' tables for download hold every pair of the run (explain
// --tsv) where it has at most this many pairs; a larger run's page names
// the command that writes them instead of holding megabytes of them.
inline constexpr std::int32_t report_explained_pairs_max = 2500;

using ProgressReport = std::function<void(std::int64_t done, std::int64_t total)>;

struct ReportSettings {
  // Of each pair: permute's test and relate's p-values; 0: no permutation
  // test, relate's statistics without p-values.
  std::int64_t permutations = 999;
  // Bootstrap replicates (objects drawn, 95% intervals); 0: no bootstrap,
  // the tree without support.
  std::int64_t replicates = 999;
  // The one seed of the permutations, of relate's and of the bootstrap.
  std::uint64_t seed = 1;
  Linkage linkage = Linkage::average;  // of the tree and the bootstrap's trees
  std::size_t top = 10;                // pairs, objects and variables each explanation lists
  int digits = default_digits;         // significant digits of the numbers people read
  int threads = 1;                     // the results do not depend on it
  std::string generator;               // who made the page ("biplot-tools 1.1.0"), or empty
  // The progress of the long work, where it is shown: a report for the work
  // that counts `noun` ("permuted distances"); may be empty, or give an
  // empty report.
  std::function<ProgressReport(const std::string& noun)> progress;
};

struct ReportPage {
  std::string html;
  // One line each, for standard error: check's verdict where the page ends
  // with it, the first error check finds in a run that completes,
  // configurations relate has no statistics for, pairs with NaN bootstrap
  // distances.
  std::vector<std::string> warnings;
  // Check found an error (the run stops, gives NaN or infinite results, or
  // leaves data unread), could not judge the run, or a figure is NaN.
  bool problem = false;
};

// The page of the run `files` names. Reads the run once, as check reads it.
// Throws InputError where an input cannot be read, or where the settings
// ask for more memory than the machine has.
[[nodiscard]] ReportPage report_page(const RunFiles& files, const ReportSettings& settings);

}  // namespace tools
