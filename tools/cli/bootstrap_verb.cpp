// bootstrap: how far every distance would move with other samples of the
// same objects (or variables), which ordination is nearest to which, and
// which clusters of the tree hold.
#include <CLI/CLI.hpp>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "tools/bootstrap/bootstrap_part.h"
#include "tools/bootstrap/bootstrap_replicates.h"
#include "tools/bootstrap/bootstrap_table.h"
#include "tools/cli/standard_streams.h"
#include "tools/cli/verb_options.h"
#include "tools/cli/verb_run.h"
#include "tools/cli/verbs.h"
#include "tools/run/diagnostics.h"
#include "tools/run/loaded_run.h"
#include "tools/shard/memory_at_hand.h"
#include "tools/shard/observed_distances.h"

namespace tools {

namespace {

struct BootstrapOptions {
  std::string answers;
  std::string names;
  std::int64_t replicates = 999;
  std::uint64_t seed = 1;
  int threads = 0;
  double level = 0.95;
  std::string resample = "objects";
  std::string linkage = "average";
  SplitTableOptions table;
};

// The warnings and the table: the unsplit run's and its merged parts' alike.
int write_bootstrap_table(const BootstrapResults& results, const TableOutput& output) {
  const std::vector<std::string> warnings = bootstrap_warnings(results);
  for (const std::string& warning : warnings) tell("bootstrap", "warning: " + warning);
  write_verb_output(output.path, output.tsv ? bootstrap_tsv(results) : bootstrap_text(results, output.digits));
  return warnings.empty() ? 0 : 1;
}

int run_bootstrap(const BootstrapOptions& options) {
  const LoadedRun run = load_for_verb(run_files(options.answers, options.names));
  const analysis::RunParameters& p = run.parameters;
  if (p.ordination_count < 2) {
    throw input_error(input_label(options.answers),
                      "bootstrap compares ordinations two by two; the run has " +
                          std::to_string(p.ordination_count) + (p.ordination_count == 1 ? " ordination" : " ordinations"));
  }
  if (p.object_count < 1 || p.variable_count < 1) {
    throw input_error(input_label(options.answers), "the run has no object-variable pairs to draw from");
  }
  const Shard shard = options.table.shard.empty() ? Shard{} : *parse_shard(options.table.shard);
  BootstrapSettings settings;
  settings.what = *parse_resample(options.resample);
  settings.replicates = options.replicates;
  settings.seed = options.seed;
  settings.level = options.level;
  settings.threads = threads_to_use(options.threads);
  settings.progress.report = progress_line("bootstrap", "replicates");
  const std::string refused = bootstrap_settings_error(settings, run.parameters, shard_size(settings.replicates, shard),
                                                       physical_memory_bytes());
  if (!refused.empty()) throw InputError(refused);
  const Linkage linkage = *parse_linkage(options.linkage);

  const std::vector<float> distances = bootstrap_distances(run.parameters, run.arrays.coordinates, settings, shard);
  if (!options.table.shard.empty()) {
    write_verb_output(options.table.output, part_text(bootstrap_part(run, settings, linkage, shard, distances)));
    return 0;
  }
  const BootstrapResults results =
      bootstrap_results(run.names, observed_of(run.arrays.distances, run.counts.pair_count), distances,
                        settings.replicates, {settings.what, settings.seed, settings.level, linkage});
  return write_bootstrap_table(results, table_output(options.table));
}

}  // namespace

int bootstrap_merged(const ParsedPart& whole, const TableOutput& output) {
  return write_bootstrap_table(bootstrap_results_of(whole), output);
}

void add_bootstrap_verb(CLI::App& app, VerbRun& run) {
  auto* verb = app.add_subcommand(
      "bootstrap",
      "Intervals for every distance, the nearest ordinations and the support of the tree, objects drawn again.");
  verb->footer(
      "Each replicate draws the objects (or the variables, or both) with replacement, the same draw for "
      "every ordination, and computes every pair's weights and distances again with the program's own "
      "code. For every pair: the run's distance, and the mean and percentile interval of the replicates' "
      "normalized distances; for every ordination, how often each other one was its nearest; for every "
      "cluster of the run's dendrogram (plot's, with the same --linkage) the share of the replicates whose "
      "dendrogram holds exactly that cluster. A replicate with a NaN distance is counted and reported. "
      "The same arguments give the same bytes whatever the number of threads or parts; --tsv gives "
      "every figure in one table, which plot --support FILE draws.\n"
      "With --shard K/N the verb computes only the replicates r = K (mod N) and writes them as a part "
      "file; biplot-tools merge prints the table of all the parts.\n"
      "Exit status: 0 when the table (or the part) is written; 1 when a distance of the run or of a "
      "replicate is NaN (named on standard error); 2 for a usage error, when the answers, the data or the "
      "names cannot be read (or the run would stop), when the run has fewer than two ordinations, when "
      "memory for the replicates is short, or when the output cannot be written.");
  auto options = std::make_shared<BootstrapOptions>();
  add_answers_option(*verb, options->answers);
  add_names_option(*verb, options->names);
  add_count_option(*verb, "--replicates", options->replicates, 1, "bootstrap replicates");
  add_seed_option(*verb, options->seed, "the random draws");
  add_threads_option(*verb, options->threads);
  const CLI::Validator within([](std::string& text) -> std::string {
    double level = 0.0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), level);
    const bool number = !text.empty() && read.ec == std::errc() && read.ptr == text.data() + text.size();
    return number && level > 0.0 && level < 1.0
               ? std::string()
               : std::string("the level of the intervals lies between 0 and 1 (both excluded), as 0.95 does");
  }, "");
  verb->add_option("--level", options->level, "the level of the percentile intervals, between 0 and 1 (default 0.95)")
      ->check(within)
      ->option_text("L");
  verb->add_option("--resample", options->resample,
                   "what each replicate draws with replacement: objects, variables, or both, independently "
                   "(default " + options->resample + ")")
      ->check(CLI::IsMember({"objects", "variables", "both"}))
      ->option_text("objects|variables|both");
  verb->add_option("--linkage", options->linkage,
                   "how clusters are joined in the dendrograms, as plot joins them (default " + options->linkage + ")")
      ->check(CLI::IsMember({"average", "complete", "single"}))
      ->option_text("average|complete|single");
  add_split_table_options(*verb, options->table, "every figure in one tab-separated table with a header line");
  verb->callback([&run, options, verb] {
    check_split_table_options(*verb, options->table);
    run = [options] { return run_guarded("bootstrap", [&] { return run_bootstrap(*options); }); };
  });
}

}  // namespace tools
