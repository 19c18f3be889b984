#include "tools/cli/verb_options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

#include "textio/units.h"
#include "tools/random/seed_text.h"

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

CLI::Option* add_seed_option(CLI::App& verb, std::uint64_t& seed, const std::string& what) {
  // The text is checked by the rule and given to the option as the plain
  // decimal of its value, which the parser reads as it stands.
  const CLI::Validator rule(
      [](std::string& text) {
        const std::optional<std::uint64_t> value = seed_from_text(text);
        if (!value) return std::string(seed_rule);
        text = std::to_string(*value);
        return std::string();
      },
      "", "seed");
  return verb
      .add_option("--seed", seed,
                  "seed of " + what + ", a whole number from 0 to 18446744073709551615 (default " +
                      std::to_string(seed) + ")")
      ->transform(rule)
      ->option_text("N");
}

CLI::Option* add_output_option(CLI::App& verb, std::string& output, const std::string& help) {
  const CLI::Validator no_equals_sign(
      [](const std::string& name) {
        if (name.empty() || name[0] != '=') return std::string();
        const std::string meant = name.substr(1);
        return "'" + name + "' begins with '=': write -o " + meant + " or --output=" + meant +
               " (./" + name + " for a file whose name begins so)";
      },
      "", "output");
  return verb.add_option("-o,--output", output, help)->check(no_equals_sign)->option_text("FILE");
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
