#include "tools/cli/verb_options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

#include "textio/units.h"

namespace tools {

CLI::Option* add_answers_option(CLI::App& verb, std::string& answers) {
  return verb
      .add_option("ANSWERS", answers,
                  "the answers file, the text given to biplot-compare; - for standard input")
      ->required()
      ->option_text("FILE");
}

CLI::Option* add_names_option(CLI::App& verb, std::string& names) {
  return verb
      .add_option("--names", names,
                  "names of ordinations, objects and variables (kind<TAB>index<TAB>name)")
      ->option_text("FILE");
}

std::string range_words(std::uint64_t low, std::uint64_t high) {
  return std::to_string(low) + " to " + std::to_string(high);
}

RunFiles run_files(const std::string& answers, const std::string& names) {
  RunFiles files;
  files.answers = answers;
  if (!names.empty()) files.names = names;
  files.tab_size = textio::tab_size_from(std::getenv("TABSIZE"));
  return files;
}

}  // namespace tools
