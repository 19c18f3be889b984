// check: what biplot-compare will do with a run's answers and data file.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "tools/check/check_report.h"
#include "tools/check/check_run.h"
#include "tools/cli/verb_options.h"
#include "tools/cli/verb_run.h"
#include "tools/cli/verbs.h"

namespace tools {

namespace {

// Backs the check verb: it registers the command line and holds the work that runs once parsing is
// done. Parsing fills a shared CheckOptions, and the callback only stores a closure in run, which
// the caller invokes later. That closure checks the answers and names, writes the findings to
// standard output as a table or as text, and reduces them to an exit status.
struct CheckOptions {
  std::string answers;
  std::string names;
  bool tsv = false;
};

int run_check(const CheckOptions& options) {
  const CheckedRun checked = check_run(run_files(options.answers, options.names));
  if (options.tsv) {
    write_check_tsv(checked, std::cout);
  } else {
    write_check_text(checked, std::cout);
  }
  std::cout.flush();
  // Any number of errors gives 1, not the number itself: 2 is reserved for usage errors and
  // unreadable input.
  return checked.errors != 0 ? 1 : 0;
}

}  // namespace

void add_check_verb(CLI::App& app, VerbRun& run) {
  auto* verb =
      app.add_subcommand("check", "Tell before the run whether a data file fits its answers.");
  verb->footer(
      "Exit status: 0 when the run completes with finite results and reads the whole data "
      "file; 1 when it stops, gives NaN or infinite results, or leaves data unread, or when "
      "the data file is a FIFO or a device, which check leaves unread; 2 for a usage error, "
      "or when the answers, the names or the data file cannot be read.");
  // Shared, because the stored closure reads these options after this function has returned.
  auto options = std::make_shared<CheckOptions>();
  add_answers_option(*verb, options->answers);
  add_names_option(*verb, options->names);
  verb->add_flag("--tsv", options->tsv, "the findings as a tab-separated table");
  verb->callback([&run, options] {
    run = [options] { return run_guarded("check", [&] { return run_check(*options); }); };
  });
}

}  // namespace tools
