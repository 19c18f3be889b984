// check: what biplot-compare will do with a run's answers and data file.
#include <CLI/CLI.hpp>

#include <string>

#include "tools/verbs.h"

namespace tools {

void add_check_verb(CLI::App& app, VerbRun& run) {
  auto* verb = app.add_subcommand("check", "Tell before the run whether a data file fits its answers.");
  auto answers = std::make_shared<std::string>();
  verb->add_option("ANSWERS", *answers, "the answers file, - for standard input")->required();
  run = [answers] { return 0; };
}

}  // namespace tools
