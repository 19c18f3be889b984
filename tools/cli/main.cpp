// biplot-tools: checks, explains and tests what biplot-compare does with a
// run's answers and data file.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli/verbs.h"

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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Companion of biplot-compare: check a run before it is made, explain and draw its distances, "
               "and set them beside the field's statistics.",
               "biplot-tools"};
  app.set_version_flag("--version", std::string("biplot-tools ") + BIPLOT_TOOLS_VERSION);
  app.require_subcommand(1);
  app.get_formatter()->label("SUBCOMMAND", "VERB");

  tools::VerbRun run;
  tools::add_check_verb(app, run);
  tools::add_explain_verb(app, run);
  tools::add_plot_verb(app, run);
  tools::add_permute_verb(app, run);
  tools::add_relate_verb(app, run);
  tools::add_bootstrap_verb(app, run);
  tools::add_merge_verb(app, run);
  for (CLI::App* verb : app.get_subcommands([](const CLI::App*) { return true; })) {
    verb->group("Verbs");
  }

  // The first argument names the verb, unless it is an option (--help,
  // --version).
  const std::vector<std::string> verbs = verb_names(app);
  if (argc < 2) {
    std::cerr << "biplot-tools: no verb given; verbs: " << listed(verbs) << '\n';
    return 2;
  }
  const std::string first = argv[1];
  if ((first.empty() || first[0] != '-') &&
      std::find(verbs.begin(), verbs.end(), first) == verbs.end()) {
    std::cerr << "biplot-tools: unknown verb '" << first << "'; verbs: " << listed(verbs) << '\n';
    return 2;
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end here with status 0; a usage error with 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  return run ? run() : 2;
}
