#pragma once
// The verbs of biplot-tools. Each adds its subcommand, with its options, to
// the command and sets `run` to the work it does once the command line is
// parsed; `run` returns the exit status (0 all well, 1 a problem found, 2 a
// usage error or an input that cannot be read).

#include <functional>

namespace CLI {
class App;
}

namespace tools {

using VerbRun = std::function<int()>;

void add_check_verb(CLI::App& app, VerbRun& run);
void add_explain_verb(CLI::App& app, VerbRun& run);
void add_plot_verb(CLI::App& app, VerbRun& run);
void add_permute_verb(CLI::App& app, VerbRun& run);

}  // namespace tools
