// permute: is a distance small? A permutation test and an agreement score
// for every pair of ordinations.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <new>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/cli/shown_options.h"
#include "tools/cli/verb_options.h"
#include "tools/cli/verb_run.h"
#include "tools/cli/verbs.h"
#include "tools/permute/null_distances.h"
#include "tools/permute/pair_tests.h"
#include "tools/permute/permute_table.h"
#include "tools/run/diagnostics.h"
#include "tools/run/loaded_run.h"

namespace tools {

namespace {

struct PermuteOptions {
  std::string answers;
  std::string names;
  std::int64_t permutations = 999;
  std::uint64_t seed = default_permutation_seed;
  std::string what = "objects";
  int threads = 0;
  int digits = 0;
  bool tsv = false;
};

// "biplot-tools permute: 1234 of 189810 permuted distances (0%)", over
// itself on a terminal; the line is wiped when the work is done.
class ProgressLine {
 public:
  void operator()(std::int64_t done, std::int64_t total) {
    if (done >= total) {
      if (shown_) std::cerr << "\r\033[K" << std::flush;
      shown_ = false;
      return;
    }
    shown_ = true;
    std::cerr << "\rbiplot-tools permute: " << done << " of " << total << " permuted distances ("
              << done * 100 / total << "%)" << std::flush;
  }

 private:
  bool shown_ = false;
};

int run_permute(const PermuteOptions& options) {
  try {
    const LoadedRun run = load_for_verb(run_files(options.answers, options.names));
    const analysis::RunParameters& p = run.parameters;
    if (p.ordination_count < 2) {
      throw input_error(input_label(options.answers),
                        "permute compares ordinations two by two; the run has " +
                            std::to_string(p.ordination_count) +
                            (p.ordination_count == 1 ? " ordination" : " ordinations"));
    }
    if (p.object_count < 1 || p.variable_count < 1) {
      throw input_error(input_label(options.answers),
                        "the run has no object-variable pairs to permute");
    }
    const WeightRows rows(run.arrays.pair_weights, p.object_count, p.variable_count);
    NullSettings settings;
    settings.what = options.what == "both"        ? Permuted::both
                    : options.what == "variables" ? Permuted::variables
                                                  : Permuted::objects;
    settings.permutations = options.permutations;
    settings.seed = options.seed;
    settings.threads = options.threads > 0 ? options.threads
                                           : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (isatty(STDERR_FILENO) == 1) settings.progress = ProgressLine();
    const std::vector<float> null = null_distances(rows, settings);
    const std::vector<PairTest> tests =
        pair_tests(run.arrays.distances, run.counts.pair_count, null, options.permutations);
    const TestSummary summary{settings.what, options.permutations, options.seed};
    std::cout << (options.tsv ? permute_tsv(tests, summary, run.names)
                              : permute_text(tests, summary, run.names, options.digits));
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "biplot-tools permute: the table could not be written\n";
      return 2;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "biplot-tools permute: not enough memory for " << options.permutations
              << " permutations of every pair of ordinations\n";
    return 2;
  }
}

}  // namespace

void add_permute_verb(CLI::App& app, VerbRun& run) {
  auto* verb = app.add_subcommand(
      "permute", "Test every pair of ordinations: is their distance smaller than chance?");
  verb->footer(
      "For every two ordinations, the objects (or variables) of the second are relabelled at "
      "random, and the distance between their pair weights is computed again as the report "
      "computes it. p is the share of permutations at most as distant as the observed pair; the "
      "score is 1 - distance / mean permuted distance. The same arguments give the same table "
      "whatever the number of threads.\n"
      "Exit status: 0 when the table is printed; 2 for a usage error, when the answers, the "
      "data or the names cannot be read (or the run would stop), when the run has fewer than "
      "two ordinations or no object-variable pairs, when memory for the permutations is short, "
      "or when the table cannot be written.");
  auto options = std::make_shared<PermuteOptions>();
  add_answers_option(*verb, options->answers);
  add_names_option(*verb, options->names);
  constexpr std::int64_t permutations_max = std::int64_t{1} << 40;
  verb->add_option("--permutations", options->permutations,
                   "permutations of each pair, " + range_words(1, permutations_max) +
                       " (default " + std::to_string(options->permutations) + ")")
      ->check(CLI::Range(std::int64_t{1}, permutations_max))
      ->option_text("N");
  verb->add_option("--seed", options->seed,
                   "seed of the random permutations, a whole number from 0 to 2^64 - 1 (default " +
                       std::to_string(options->seed) + ")")
      ->check(CLI::NonNegativeNumber)
      ->option_text("N");
  verb->add_option("--permute", options->what,
                   "what is relabelled in the second ordination of each pair: objects, variables, "
                   "or both, independently (default " + options->what + ")")
      ->check(CLI::IsMember({"objects", "variables", "both"}))
      ->option_text("objects|variables|both");
  constexpr int threads_max = 4096;
  verb->add_option("--threads", options->threads,
                   "worker threads, " + range_words(1, threads_max) +
                       " (default one for each core)")
      ->check(CLI::Range(1, threads_max))
      ->option_text("N");
  add_digits_option(*verb, options->digits);
  verb->add_flag("--tsv", options->tsv,
                 "a tab-separated table with a header line, every value as the shortest decimal "
                 "that reads back as the same bits");
  verb->callback([&run, options] {
    run = [options] { return run_guarded("permute", [&] { return run_permute(*options); }); };
  });
}

}  // namespace tools
