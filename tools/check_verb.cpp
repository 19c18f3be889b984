// check: what biplot-compare will do with a run's answers and data file.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "tools/messages.h"
#include "tools/run_check.h"
#include "tools/verb_options.h"
#include "tools/verbs.h"

namespace tools {

namespace {

struct CheckOptions {
  std::string answers;
  std::string names;
  bool tsv = false;
};

void print_table(const CheckedRun& checked, std::ostream& out) {
  out << "severity\tfile\tline\tcolumn\terror\tordination\tpoint\tdimension\tmessage\n";
  const auto number = [](std::int64_t n) { return n > 0 ? std::to_string(n) : std::string(); };
  for (const Finding& f : checked.findings) {
    out << severity_name(f.severity) << '\t' << tsv_field(f.file) << '\t' << number(f.place.line)
        << '\t' << number(f.place.column) << '\t' << number(f.program_error) << '\t'
        << number(f.at.ordination) << '\t' << number(f.at.point) << '\t' << number(f.at.dimension)
        << '\t' << tsv_field(f.text) << '\n';
  }
}

int run_check(const CheckOptions& options) {
  const std::optional<std::string> names = names_path(options.names);
  const CheckedRun checked = check_run(options.answers, names, true);
  if (options.tsv) {
    print_table(checked, std::cout);
  } else {
    for (const Finding& f : checked.findings) std::cout << message_of(f) << '\n';
    std::cout << summary_of(checked) << '\n';
  }
  std::cout.flush();
  return checked.errors != 0 ? 1 : 0;
}

}  // namespace

void add_check_verb(CLI::App& app, VerbRun& run) {
  auto* verb =
      app.add_subcommand("check", "Tell before the run whether a data file fits its answers.");
  verb->footer(
      "Exit status: 0 when the run completes with finite results and reads the whole data "
      "file; 1 when it stops, gives NaN or infinite results, or leaves data unread; 2 when "
      "the answers or names file cannot be read.");
  auto options = std::make_shared<CheckOptions>();
  add_answers_option(*verb, options->answers)->option_text("FILE");
  add_names_option(*verb, options->names)->option_text("FILE");
  verb->add_flag("--tsv", options->tsv, "the findings as a tab-separated table");
  verb->callback([&run, options] {
    run = [options] { return run_guarded("check", [&] { return run_check(*options); }); };
  });
}

}  // namespace tools
