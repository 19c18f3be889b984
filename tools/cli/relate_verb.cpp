// relate: symmetric Procrustes and RV on the objects and on the variables of
// every pair of ordinations, beside the program's distance.
#include <CLI/CLI.hpp>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tools/cli/standard_streams.h"
#include "tools/cli/verb_options.h"
#include "tools/cli/verb_run.h"
#include "tools/cli/verbs.h"
#include "tools/run/diagnostics.h"
#include "tools/run/loaded_run.h"
#include "tools/shard/part_file.h"
#if defined(BIPLOT_HAVE_EIGEN)
#include "tools/relate/relate_part.h"
#include "tools/relate/relate_permutations.h"
#include "tools/relate/relate_table.h"
#include "tools/shard/memory_at_hand.h"
#include "tools/shard/observed_distances.h"
#endif

namespace tools {

namespace {

// Filled by the parser and read by run_relate. The initial permutations and seed are also what the
// help prints as defaults, since add_count_option and add_seed_option read the fields when they
// register them, so those defaults are changed here alone. threads stays 0 when --threads is not
// given.
struct RelateOptions {
  std::string answers;
  std::string names;
  std::int64_t permutations = 999;
  std::uint64_t seed = 1;
  int threads = 0;
  SplitTableOptions table;
};

#if defined(BIPLOT_HAVE_EIGEN)

// The warnings and the table: the unsplit run's and its merged parts' alike.
int write_relate_table(const RelateResults& results, const TableOutput& output) {
  for (const std::string& warning : relate_warnings(results)) {
    tell("relate", "warning: " + warning);
  }
  // The digits shape the text table alone; the tab-separated one takes no digits setting.
  write_verb_output(output.path, output.tsv ? relate_tsv(results) : relate_text(results, output.digits));
  // A NaN does not hold the table back: it is already written when the status becomes 1.
  return relate_has_nan(results) ? 1 : 0;
}

// Loads the run and refuses what cannot be related, or settings the machine cannot hold, before
// relate_null starts on the permutations. Refusals leave as exceptions; a return value means that
// a table or a part was written.
int run_relate(const RelateOptions& options) {
  const LoadedRun run = load_for_verb(run_files(options.answers, options.names));
  const analysis::RunParameters& p = run.parameters;
  // With n ordinations there are n(n - 1)/2 pairs, so a single one gives 1 * 0 / 2 = 0 and leaves
  // nothing to compare.
  if (p.ordination_count < 2) {
    throw input_error(input_label(options.answers),
                      "relate compares ordinations two by two; the run has " + std::to_string(p.ordination_count) +
                          (p.ordination_count == 1 ? " ordination" : " ordinations"));
  }
  if (p.object_count < 1 || p.variable_count < 1) {
    throw input_error(input_label(options.answers), "the run has no objects or no variables to relate");
  }
  // The dereference relies on the check add_shard_option puts on --shard: a text parse_shard
  // refuses ends the parsing of the command line, so one that gets here has a value.
  const Shard shard = options.table.shard.empty() ? Shard{} : *parse_shard(options.table.shard);
  RelateNullSettings settings;
  settings.permutations = options.permutations;
  settings.seed = options.seed;
  settings.threads = threads_to_use(options.threads);
  settings.progress.report = progress_line("relate", "permutations");
  // The permutations are counted for this part, not for the whole run: 999 in 4 parts are at most
  // 250 for one part. Settings refused for an unsplit run may therefore pass when split.
  const std::string refused = relate_settings_error(settings, p.ordination_count,
                                                    shard_size(settings.permutations, shard), physical_memory_bytes());
  if (!refused.empty()) throw InputError(refused);

  const RelateInput input = relate_input(run.arrays.coordinates, p.object_count, p.variable_count);
  const std::vector<PairAgreement> observed = observed_agreements(input);
  // Not const, so that the unsplit path can move it into the results; the part path returns before
  // that move.
  std::vector<FaultyConfiguration> faults = faulty_configurations(input);
  std::vector<double> null = relate_null(input, settings, shard);
  // A part ends here without the warnings or the NaN test: those belong to write_relate_table,
  // which relate_merged calls on the joined parts.
  if (!options.table.shard.empty()) {
    write_verb_output(options.table.output,
                      part_text(relate_part(run, observed, faults, settings, shard, std::move(null))));
    return 0;
  }
  // The full count of permutations is right here because no shard was given, so `null` covers the
  // whole run.
  const RelateResults results =
      relate_results(run.names, observed_of(run.arrays.distances, run.counts.pair_count), observed,
                     std::move(faults), null, settings.permutations, settings.seed);
  return write_relate_table(results, table_output(options.table));
}

#else

// [[noreturn]] lets relate_merged, which returns an int, end in this call without a return
// statement.
[[noreturn]] void without_eigen() {
  throw InputError("this biplot-tools was built without Eigen, which relate's singular values need "
                   "(Debian: apt-get install libeigen3-dev, then build again)");
}

// Keeps the verb and its help in a build without Eigen: it fails when it is run, not when the
// command line is parsed.
int run_relate(const RelateOptions&) { without_eigen(); }

#endif

}  // namespace

// Shares write_relate_table with the unsplit run, so both follow one rule for warnings and exit
// status. Digits and format come from the caller's `output`, since --shard refuses --tsv and
// --digits when a part is made.
int relate_merged(const ParsedPart& whole, const TableOutput& output) {
#if defined(BIPLOT_HAVE_EIGEN)
  return write_relate_table(relate_results_of(whole), output);
#else
  (void)whole;
  (void)output;
  without_eigen();
#endif
}

void add_relate_verb(CLI::App& app, VerbRun& run) {
  auto* verb = app.add_subcommand(
      "relate", "Procrustes and RV on the objects and on the variables of every pair, beside the distance.");
  verb->footer(
      "For every two ordinations: symmetric Procrustes (m12², r) and the RV coefficient of their object "
      "points, then of their variable points, each configuration centred (and for Procrustes scaled to "
      "unit sum of squares), as vegan's protest() and ade4's RV.rtest compute them, beside the program's "
      "raw and normalized distance, which sees the objects and variables together. Each statistic has a "
      "permutation p-value (the objects, or the variables, of the second ordination relabelled) and "
      "Holm's adjustment over the pairs. The same arguments give the same bytes whatever the number of "
      "threads or parts.\n"
      "With --shard K/N the verb computes only the permutations r = K (mod N) and writes them as a part "
      "file; biplot-tools merge prints the table of all the parts.\n"
      "Exit status: 0 when the table (or the part) is written; 1 when a statistic or a distance is NaN "
      "(a configuration without variance, named on standard error); 2 for a usage error, when the "
      "answers, the data or the names cannot be read (or the run would stop), when the run has fewer "
      "than two ordinations, when memory for the permutations is short, or when the output cannot be "
      "written.");
  // Shared, because the parser writes into these fields after this function has returned; the
  // callback and the function stored in `run` each hold a copy of the pointer.
  auto options = std::make_shared<RelateOptions>();
  add_answers_option(*verb, options->answers);
  add_names_option(*verb, options->names);
  add_count_option(*verb, "--permutations", options->permutations, 0, "permutations of each pair",
                   "; 0: no p-values");
  add_seed_option(*verb, options->seed, "the random permutations");
  add_threads_option(*verb, options->threads);
  add_split_table_options(*verb, options->table, "a tab-separated table with a header line");
  // Runs as part of parsing and does no work on the data: it checks the options that depend on
  // each other, where a CLI::ValidationError still counts as a usage error, and leaves the work in
  // `run` for later. `run` is captured by reference, so the caller's object must outlive the
  // parse.
  verb->callback([&run, options, verb] {
    check_split_table_options(*verb, options->table);
    run = [options] { return run_guarded("relate", [&] { return run_relate(*options); }); };
  });
}

}  // namespace tools
