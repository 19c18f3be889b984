#include "tools/verb_options.h"

#include <CLI/CLI.hpp>

namespace tools {

CLI::Option* add_answers_option(CLI::App& verb, std::string& answers) {
  return verb
      .add_option("ANSWERS", answers,
                  "the answers file, the text given to biplot-compare; - for standard input")
      ->required();
}

CLI::Option* add_names_option(CLI::App& verb, std::string& names) {
  return verb.add_option("--names", names,
                         "names of ordinations, objects and variables (kind<TAB>index<TAB>name)");
}

std::optional<std::string> names_path(const std::string& names) {
  if (names.empty()) return std::nullopt;
  return names;
}

}  // namespace tools
