#pragma once
// The options every verb takes the same way: the answers file and the names
// file.

#include <optional>
#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tools {

// ANSWERS, required: the text given to biplot-compare, - for standard input.
CLI::Option* add_answers_option(CLI::App& verb, std::string& answers);
// --names FILE: the names of ordinations, objects and variables.
CLI::Option* add_names_option(CLI::App& verb, std::string& names);

// The names file to read: none where --names was not given.
[[nodiscard]] std::optional<std::string> names_path(const std::string& names);

}  // namespace tools
