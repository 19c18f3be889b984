// biplot-tools: checks, explains and tests what biplot-compare does with a
// run's answers and data file.
#include <CLI/CLI.hpp>

#include "tools/cli/verbs.h"

int main(int argc, char** argv) {
  CLI::App app{"Companion of biplot-compare: check a run before it is made, explain and draw its distances.",
               "biplot-tools"};
  app.set_version_flag("--version", std::string("biplot-tools ") + BIPLOT_TOOLS_VERSION);
  app.require_subcommand(1);

  tools::VerbRun run;
  tools::add_check_verb(app, run);
  tools::add_explain_verb(app, run);
  tools::add_plot_verb(app, run);
  tools::add_permute_verb(app, run);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here with status 0; a usage error with 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  return run ? run() : 2;
}
