#pragma once
// The verbs of biplot-tools. Each adds its subcommand, with its options, to
// the command and sets `run` to the work it does once the command line is
// parsed; `run` returns the exit status (0 all well, 1 a problem found, 2 a
// usage error or an input that cannot be read).

#include <functional>
#include <string>

#include "tools/cli/verb_options.h"
#include "tools/shard/part_file.h"
#include "tools/text/plain_numbers.h"

namespace CLI {
class App;
}

namespace tools {

using VerbRun = std::function<int()>;

void add_check_verb(CLI::App& app, VerbRun& run);
void add_explain_verb(CLI::App& app, VerbRun& run);
void add_plot_verb(CLI::App& app, VerbRun& run);
void add_permute_verb(CLI::App& app, VerbRun& run);
void add_relate_verb(CLI::App& app, VerbRun& run);
void add_bootstrap_verb(CLI::App& app, VerbRun& run);
void add_merge_verb(CLI::App& app, VerbRun& run);
void add_report_verb(CLI::App& app, VerbRun& run);

// How a table is written: where ("-" standard output), tab-separated or for
// people, with how many significant digits (and whether --digits was given).
struct TableOutput {
  std::string path = "-";
  bool tsv = false;
  int digits = default_digits;
  bool digits_given = false;
};

[[nodiscard]] inline TableOutput table_output(const SplitTableOptions& options) {
  return {options.output, options.tsv, options.digits, options.digits_given};
}

// What a verb split with --shard prints once its parts are merged: exactly
// what its unsplit run prints, warnings and exit status included, from the
// parts alone. Each throws PartFileError where the merged part does not
// hold what the verb wrote into it, and InputError where the output cannot
// be written.
[[nodiscard]] int permute_merged(const ParsedPart& whole, const TableOutput& output);
[[nodiscard]] int relate_merged(const ParsedPart& whole, const TableOutput& output);
[[nodiscard]] int bootstrap_merged(const ParsedPart& whole, const TableOutput& output);

}  // namespace tools
