// permute: is a distance small? A permutation test and an agreement score
// for every pair of ordinations.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/cli/verb_options.h"
#include "tools/cli/verb_run.h"
#include "tools/cli/verbs.h"
#include "tools/permute/null_distances.h"
#include "tools/permute/pair_tests.h"
#include "tools/permute/permutation_part.h"
#include "tools/permute/permutation_shard.h"
#include "tools/permute/permute_table.h"
#include "tools/run/diagnostics.h"
#include "tools/run/loaded_run.h"

namespace tools {

namespace {

// Runs a permutation test on every pair of ordinations of a run. run_permute loads the run,
// refuses one with nothing to compare, and computes distances under random relabelling. It then
// either turns them into tests and writes the table, or, with --shard, writes its share of them as
// a part file. permute_merged takes up the joined parts later and ends in the same
// write_permute_table, which is what keeps the two tables alike.
struct PermuteOptions {
  std::string answers;
  std::string names;
  std::int64_t permutations = 999;
  std::uint64_t seed = default_permutation_seed;
  std::string what = "objects";
  int threads = 0;
  int digits = default_digits;
  bool tsv = false;
  std::string shard;
  std::string output = "-";
};

// The table of the tests: the unsplit run's and its merged parts' alike.
int write_permute_table(const std::vector<PairTest>& tests, const TestSummary& summary, const Names& names,
                        const TableOutput& output) {
  // The number of digits reaches the text form only; the tab-separated form writes values in full.
  write_verb_output(output.path,
                    output.tsv ? permute_tsv(tests, summary, names) : permute_text(tests, summary, names, output.digits));
  return 0;
}

int run_permute(const PermuteOptions& options) {
  const LoadedRun run = load_for_verb(run_files(options.answers, options.names));
  const analysis::RunParameters& p = run.parameters;
  // With fewer than two ordinations there is no pair to test. The message follows the count: "1
  // ordination", but "0 ordinations".
  if (p.ordination_count < 2) {
    throw input_error(input_label(options.answers),
                      "permute compares ordinations two by two; the run has " +
                          std::to_string(p.ordination_count) +
                          (p.ordination_count == 1 ? " ordination" : " ordinations"));
  }
  // A run can have two ordinations and still no weights to relabel, when it has no objects or no
  // variables.
  if (p.object_count < 1 || p.variable_count < 1) {
    throw input_error(input_label(options.answers),
                      "the run has no object-variable pairs to permute");
  }
  const WeightRows rows(run.arrays.pair_weights, p.object_count, p.variable_count);
  NullSettings settings;
  // Any word other than "both" and "variables" falls through to objects. That is exact only
  // because the option's IsMember check admits just three words; a fourth word added there needs a
  // case here too.
  settings.what = options.what == "both"        ? Permuted::both
                  : options.what == "variables" ? Permuted::variables
                                                : Permuted::objects;
  settings.permutations = options.permutations;
  settings.seed = options.seed;
  settings.threads = threads_to_use(options.threads);
  settings.progress = progress_line("permute", "permuted distances");
  const std::string doing =
      "for " + std::to_string(options.permutations) + " permutations of every pair of ordinations";
  // A shard ends here with a part file and no tests: p and the score need the permutations of all
  // the parts, so they wait for merge.
  if (!options.shard.empty()) {
    // Needs text that parse_shard accepts, since the result is dereferenced without a test.
    const Shard shard = *parse_shard(options.shard);
    const std::vector<float> null = within_memory(
        input_label(options.answers), doing, [&] { return shard_null_distances(rows, settings, shard); });
    write_verb_output(options.output, part_text(permutation_part(run, settings, shard, null)));
    return 0;
  }
  const std::vector<float> null = within_memory(input_label(options.answers), doing,
                                                [&] { return null_distances(rows, settings); });
  // Sets the observed distances against the permuted ones. The number of permutations must be the
  // one null was computed with, as in settings.permutations above.
  const std::vector<PairTest> tests =
      pair_tests(run.arrays.distances, run.counts.pair_count, null, options.permutations);
  const TestSummary summary{settings.what, options.permutations, options.seed};
  // The last field, digits_given, is false because write_permute_table does not read it; it
  // matters only to callers that must know whether --digits was typed.
  return write_permute_table(tests, summary, run.names,
                             TableOutput{options.output, options.tsv, options.digits, false});
}

}  // namespace

// Lies outside the unnamed namespace because merge calls it. The tests, the summary and the names
// all come from the joined part, so no answers or data file is loaded here, and only the output
// settings are merge's own.
int permute_merged(const ParsedPart& whole, const TableOutput& output) {
  const PermutationResults results = permutation_results_of(whole);
  return write_permute_table(results.tests, results.summary, results.names, output);
}

void add_permute_verb(CLI::App& app, VerbRun& run) {
  auto* verb = app.add_subcommand(
      "permute", "Test every pair of ordinations: is their distance smaller than chance?");
  verb->footer(
      "For every two ordinations, the objects (or variables) of the second are relabelled at "
      "random, and the distance between their pair weights is computed again as the report "
      "computes it. p is the share of permutations at most as distant as the observed pair; the "
      "score is 1 - distance / mean permuted distance. The same arguments give the same table "
      "whatever the number of threads.\n"
      "The null hypothesis is that the two biplots place their points independently, as biplots of "
      "unrelated points would: ordinations of one data set nearly always reject it, so a small p "
      "says little. How far a distance would move with other samples, and which branches of the "
      "tree hold, is bootstrap's question; Procrustes and RV beside the distance are relate's.\n"
      "With --shard K/N the verb computes only the permutations r = K (mod N) and writes them as "
      "a part file; biplot-tools merge prints the table of all the parts.\n"
      "Exit status: 0 when the table (or the part) is written; 2 for a usage error, when the answers, the "
      "data or the names cannot be read (or the run would stop), when the run has fewer than "
      "two ordinations or no object-variable pairs, when memory for the permutations is short, "
      "or when the output cannot be written.");
  // The defaults set in PermuteOptions are also quoted in the help texts below, so a change there
  // changes both. The closure shares ownership, as it runs after this function has returned.
  auto options = std::make_shared<PermuteOptions>();
  add_answers_option(*verb, options->answers);
  add_names_option(*verb, options->names);
  // The shift is done on a 64-bit value because 2 to the 40th, 1,099,511,627,776, does not fit in
  // a 32-bit int.
  constexpr std::int64_t permutations_max = std::int64_t{1} << 40;
  verb->add_option("--permutations", options->permutations,
                   "permutations of each pair, " + range_words(1, permutations_max) +
                       " (default " + std::to_string(options->permutations) + ")")
      ->check(CLI::Range(std::int64_t{1}, permutations_max))
      ->option_text("N");
  add_seed_option(*verb, options->seed, "the random permutations");
  verb->add_option("--permute", options->what,
                   "what is relabelled in the second ordination of each pair: objects, variables, "
                   "or both, independently (default " + options->what + ")")
      ->check(CLI::IsMember({"objects", "variables", "both"}))
      ->option_text("objects|variables|both");
  add_threads_option(*verb, options->threads);
  CLI::Option* digits = add_digits_option(*verb, options->digits);
  CLI::Option* tsv = verb->add_flag("--tsv", options->tsv,
                                    "a tab-separated table with a header line, every value as the shortest "
                                    "decimal that reads back as the same bits");
  add_shard_option(*verb, options->shard);
  add_output_option(*verb, options->output);
  verb->callback([&run, options, tsv, digits] {
    // A part file is not a table, so --tsv and --digits have no meaning beside --shard; they are
    // given to merge instead. The test sits in the callback, where the options are known, and
    // comes before any data is loaded.
    if (!options->shard.empty()) refuse_with_shard({tsv, digits});
    run = [options] { return run_guarded("permute", [&] { return run_permute(*options); }); };
  });
}

}  // namespace tools
