#pragma once
// The options every verb takes the same way, the answers file and the names
// file, and the run files they name.

#include <cstdint>
#include <string>

#include "tools/run/run_files.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tools {

// ANSWERS FILE, required: the text given to biplot-compare, - for standard
// input.
CLI::Option* add_answers_option(CLI::App& verb, std::string& answers);
// --names FILE: the names of ordinations, objects and variables.
CLI::Option* add_names_option(CLI::App& verb, std::string& names);
// --seed N: a whole number from 0 to 18446744073709551615 in decimal digits
// (tools/random/seed_text.h); anything else is a usage error, "--seed: the
// seed is a whole number from 0 to 18446744073709551615". `what` says what
// it seeds ("the random permutations"); the help adds the range and the
// default, the value `seed` holds.
CLI::Option* add_seed_option(CLI::App& verb, std::uint64_t& seed, const std::string& what);
// -o FILE, --output FILE, --output=FILE: the file a verb writes, `help` its
// words in the help. A name that begins with '=' is refused, since -o=x
// gives the option "=x": written so, it is a slip for -o x (a file whose
// name begins with '=' is ./=x).
CLI::Option* add_output_option(CLI::App& verb, std::string& output, const std::string& help);

// The help's words for a whole number from `low` to `high`: "1 to 4096".
[[nodiscard]] std::string range_words(std::uint64_t low, std::uint64_t high);

// The run the options name (no names file where --names was not given),
// read with the tab stops TABSIZE sets.
[[nodiscard]] RunFiles run_files(const std::string& answers, const std::string& names);

}  // namespace tools
