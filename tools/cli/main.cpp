// biplot-tools: checks, explains and tests what biplot-compare does with a
// run's answers and data file.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/cli/standard_streams.h"
#include "tools/cli/verbs.h"
#include "tools/run/diagnostics.h"

namespace {

// The names of the verbs, in alphabetical order.
std::vector<std::string> verb_names(CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* verb : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(verb->get_name());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// "check, explain, permute, plot".
std::string listed(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// What the command does once its verbs are added: the verb run, its help
// or the version printed, or a usage error told; its exit status.
int run_command(CLI::App& app, tools::VerbRun& run, int argc, char** argv) {
  // The first argument names the verb, unless it is an option (--help,
  // --version).
  const std::vector<std::string> verbs = verb_names(app);
  if (argc < 2) {
    tools::tell("", "no verb given; verbs: " + listed(verbs));
    return 2;
  }
  const std::string first = argv[1];
  const bool named_verb = std::find(verbs.begin(), verbs.end(), first) != verbs.end();
  if ((first.empty() || first[0] != '-') && !named_verb) {
    tools::tell("", "unknown verb '" + first + "'; verbs: " + listed(verbs));
    return 2;
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here with status 0, printed on standard
    // output; a usage error with 2, told on standard error.
    std::ostringstream told;
    const int status = app.exit(e, std::cout, told);
    if (!told.str().empty()) tools::tell(named_verb ? first : std::string(), told.str());
    return status == 0 ? 0 : 2;
  }
  return run ? run() : 2;
}

}  // namespace

int main(int argc, char** argv) {
  tools::watch_standard_streams();
  CLI::App app{"Companion of biplot-compare: check a run before it is made, explain and draw its distances, "
               "and set them beside the field's statistics.",
               "biplot-tools"};
  app.set_version_flag("--version", std::string("biplot-tools ") + BIPLOT_TOOLS_VERSION);
  app.require_subcommand(1);
  app.get_formatter()->label("SUBCOMMAND", "VERB");
  app.footer("Every verb exits with 2 when its standard output cannot be written to its end.");

  tools::VerbRun run;
  tools::add_check_verb(app, run);
  tools::add_explain_verb(app, run);
  tools::add_plot_verb(app, run);
  tools::add_permute_verb(app, run);
  tools::add_relate_verb(app, run);
  tools::add_bootstrap_verb(app, run);
  tools::add_merge_verb(app, run);
  tools::add_report_verb(app, run);
  for (CLI::App* verb : app.get_subcommands([](const CLI::App*) { return true; })) {
    verb->group("Verbs");
  }

  const int status = run_command(app, run, argc, argv);
  // Standard output is checked once the work is done, help and version
  // included: a byte that did not go out fails the command.
  if (const int error = tools::close_standard_output(); error != 0) {
    const auto parsed = app.get_subcommands();
    tools::tell(parsed.empty() ? std::string() : parsed.front()->get_name(),
                tools::located("<stdout>", {}, "error",
                               std::string("cannot write: ") + std::strerror(error)));
    return 2;
  }
  return status;
}
