// report: the whole comparison of a run on one HTML page.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "tools/cli/standard_streams.h"
#include "tools/cli/verb_options.h"
#include "tools/cli/verb_run.h"
#include "tools/cli/verbs.h"
#include "tools/output/output_file.h"
#include "tools/report/report_page.h"
#include "tools/run/diagnostics.h"
#include "tools/text/shown_text.h"

namespace tools {

namespace {

// Zero has a meaning of its own in three fields: no permutation test, no bootstrap, and for
// threads one for each core. `output` starts empty because its option is required.
struct ReportOptions {
  std::string answers;
  std::string names;
  std::string output;
  std::int64_t permutations = 999;
  std::int64_t replicates = 999;
  std::uint64_t seed = 1;
  std::string linkage = "average";
  std::size_t top = 10;
  int threads = 0;
  int digits = default_digits;
};

// Whether the page may be written to `path`: a name ending in .html or .htm
// (in any case), standard output, or a device or pipe named without one.
bool page_target(const std::string& path) {
  if (path == "-" || names_a_device(path)) return true;
  // The lower-case copy serves the comparison alone; the page is written to the path as it was
  // given.
  std::string lower = path;
  // std::tolower needs a value that fits an unsigned char. A byte of a UTF-8 name can be negative
  // where char is signed, so it is converted first.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Asks for a real name before the extension. "out/Page.HTML" becomes "out/page.html", 13
  // characters, and the one at 13 - 5 - 1 = 7 is 'e', so it passes. "out/.html" has '/' at 9 - 5 -
  // 1 = 3 and is refused. The strict size test refuses a bare ".html" and keeps the index from
  // going below zero.
  const auto ends_with = [&](const std::string& end) {
    return lower.size() > end.size() && lower.compare(lower.size() - end.size(), end.size(), end) == 0 &&
           lower[lower.size() - end.size() - 1] != '/';
  };
  return ends_with(".html") || ends_with(".htm");
}

// Copies the options into ReportSettings, lets report_page build the whole page in memory, then
// writes it in one call. Nothing goes to the output before the page is complete.
int run_report(const ReportOptions& options) {
  // Comes first, so that a wrong file name is refused before the answers are read and the
  // permutations run.
  if (!page_target(options.output)) {
    throw input_error(shown_text(options.output),
                      "the report is an HTML page: name its file FILE.html (or .htm), or - for standard output");
  }
  ReportSettings settings;
  settings.permutations = options.permutations;
  settings.replicates = options.replicates;
  settings.seed = options.seed;
  // The dereference relies on the IsMember check in add_report_verb, which lets through just the
  // three words listed there. A linkage added to that list must be known to parse_linkage too.
  settings.linkage = *parse_linkage(options.linkage);
  settings.top = options.top;
  settings.digits = options.digits;
  settings.threads = threads_to_use(options.threads);
  settings.generator = std::string("biplot-tools ") + BIPLOT_TOOLS_VERSION;
  // A maker of progress lines rather than one line: it is called with the noun of what is being
  // counted and returns a reporter for it.
  settings.progress = [](const std::string& noun) { return progress_line("report", noun); };
  const ReportPage page = report_page(run_files(options.answers, options.names), settings);
  for (const std::string& warning : page.warnings) tell("report", warning);
  write_verb_output(options.output, page.html);
  // Decided after the page is written, so status 1 still leaves a page to read.
  return page.problem ? 1 : 0;
}

}  // namespace

void add_report_verb(CLI::App& app, VerbRun& run) {
  auto* verb = app.add_subcommand("report", "Write the whole comparison of a run as one self-contained HTML page.");
  verb->footer(
      "The page holds the run, check's findings, the distances, the heatmap with its tree and the bootstrap "
      "support at its nodes, the permutation test, Procrustes and RV beside the distance, the bootstrap's "
      "intervals, nearest ordinations and support, and the explanation of the closest and of the farthest pair "
      "with their heatmaps. Every table can be downloaded from the page as the bytes its verb's --tsv writes "
      "with the same settings. The page loads nothing and runs no script: it can be mailed as it is, read on a "
      "phone and printed on A4. The same arguments give the same bytes whatever the number of threads.\n"
      "Exit status: 0 when the page is written; 1 when it is written but check finds a problem (the run stops, "
      "gives NaN or infinite results, or leaves data unread; the page then holds what check says) or a figure "
      "is NaN (named on standard error); 2 for a usage error, when the answers, the data or the names cannot "
      "be read, when memory for the permutations or replicates is short, or when the page cannot be written.");
  // Owned jointly by the callback and the function it stores, because parsing and running both
  // happen after this function has returned.
  auto options = std::make_shared<ReportOptions>();
  add_answers_option(*verb, options->answers);
  add_names_option(*verb, options->names);
  // Uses the overload that takes its own help text, since the one for tables speaks of --shard,
  // which this verb does not have.
  add_output_option(*verb, options->output,
                    "the page's file, FILE.html, written whole or not at all; - for standard output")
      ->required();
  add_count_option(*verb, "--permutations", options->permutations, 0,
                   "permutations of each pair, for the permutation test and relate's p-values",
                   "; 0: no permutation test, relate without p-values");
  add_count_option(*verb, "--replicates", options->replicates, 0, "bootstrap replicates",
                   "; 0: no bootstrap, the tree without support");
  add_seed_option(*verb, options->seed, "the permutations and the bootstrap");
  // The words are matched as written, so "Average" is refused. The default in the help is read
  // from the field and cannot drift from the value used.
  verb->add_option("--linkage", options->linkage,
                   "how clusters are joined in the tree, as plot joins them (default " + options->linkage + ")")
      ->check(CLI::IsMember({"average", "complete", "single"}))
      ->option_text("average|complete|single");
  constexpr std::size_t top_max = 2147483647;
  // The lower bound is written as std::size_t{1} because CLI::Range deduces one type from both of
  // its ends; a plain 1 beside top_max would not compile.
  verb->add_option("--top", options->top,
                   "pairs, objects and variables listed for each explained pair, " + range_words(1, top_max) +
                       " (default " + std::to_string(options->top) + ")")
      ->check(CLI::Range(std::size_t{1}, top_max))
      ->option_text("N");
  add_threads_option(*verb, options->threads);
  add_digits_option(*verb, options->digits);
  // Stores the work instead of doing it, so the run starts when the caller invokes `run`. No
  // options are checked against each other here, unlike in relate, because report has no --shard.
  verb->callback([&run, options] {
    run = [options] { return run_guarded("report", [&] { return run_report(*options); }); };
  });
}

}  // namespace tools
