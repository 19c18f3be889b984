/*
 * Registers the options that verbs share, each bound to a variable of the caller, and turns some
 * of the parsed values into what the work needs. The parser keeps references to those variables,
 * so they must outlive the parse. The checks attached to the options refuse a bad text during
 * parsing; check_split_table_options comes after the options are read, when it is known which were
 * given. threads_to_use and run_files then serve the verb's own work.
 */
#include "tools/cli/verb_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "textio/units.h"
#include "tools/random/seed_text.h"
#include "tools/shard/replicate_shard.h"
#include "tools/text/plain_numbers.h"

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

// `seed` must already hold its default, since the help text is built from it here.
CLI::Option* add_seed_option(CLI::App& verb, std::uint64_t& seed, const std::string& what) {
  // The text is checked by the rule and given to the option as the plain
  // decimal of its value, which the parser reads as it stands.
  const CLI::Validator rule(
      [](std::string& text) {
        const std::optional<std::uint64_t> value = seed_from_text(text);
        // In a CLI11 validator a returned text is the error and an empty one means that the value
        // is accepted.
        if (!value) return std::string(seed_rule);
        text = std::to_string(*value);
        return std::string();
      },
      "", "seed");
  // Attached with transform, so that the text rewritten by the rule is the one the parser
  // converts.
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
        // For "=t.tsv" the message offers -o t.tsv, --output=t.tsv and, for a file really named
        // so, ./=t.tsv. An empty name is not this check's concern and passes.
        if (name.empty() || name[0] != '=') return std::string();
        const std::string meant = name.substr(1);
        return "'" + name + "' begins with '=': write -o " + meant + " or --output=" + meant +
               " (./" + name + " for a file whose name begins so)";
      },
      "", "output");
  return verb.add_option("-o,--output", output, help)->check(no_equals_sign)->option_text("FILE");
}

// The parameters are unsigned, so a negative bound would be worded as a huge number: -1 gives
// 18446744073709551615.
std::string range_words(std::uint64_t low, std::uint64_t high) {
  return std::to_string(low) + " to " + std::to_string(high);
}

// The lambda holds its own copy of `refusal`, since the validator is used long after the caller's
// string is gone.
CLI::Validator decimal_number(const std::string& refusal) {
  return CLI::Validator(
      [refusal](std::string& text) -> std::string {
        // The empty text needs its own test: all_of is true for it, and size() - 1 below would
        // wrap around.
        if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
          return refusal;
        }
        // The last digit is kept whatever it is. In "007" the first other digit is at 2, and
        // min(2, 2) erases two characters, leaving "7"; in "000" none is found, and min(npos, 2)
        // leaves "0".
        text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
        return std::string();
      },
      "");
}

// The range begins at 1, so 0 cannot be asked for: it remains just where the option was not given.
CLI::Option* add_threads_option(CLI::App& verb, int& threads) {
  constexpr int threads_max = 4096;
  return verb
      .add_option("--threads", threads,
                  "worker threads, " + range_words(1, threads_max) + " (default one for each core)")
      ->check(decimal_number("the number of threads is a whole number from 1 to " + std::to_string(threads_max)))
      ->check(CLI::Range(1, threads_max))
      ->option_text("N");
}

int threads_to_use(int threads) {
  // hardware_concurrency may return 0 when the number of cores is unknown; the max with 1 then
  // gives one thread.
  return threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

CLI::Option* add_digits_option(CLI::App& verb, int& digits) {
  return verb
      .add_option("--digits", digits,
                  "significant digits of the numbers in the text table, " +
                      range_words(fewest_digits, most_digits) + " (default " + std::to_string(default_digits) + ")")
      ->check(decimal_number("the digits are a whole number from " + range_words(fewest_digits, most_digits)))
      ->check(CLI::Range(fewest_digits, most_digits))
      ->option_text("N");
}

CLI::Option* add_shard_option(CLI::App& verb, std::string& shard) {
  // Runs parse_shard for its error alone and drops the value. Verbs parse the kept text again and
  // dereference the result without a test, which holds as long as this check stays.
  const CLI::Validator part([](std::string& text) {
    std::string error;
    return parse_shard(text, &error) ? std::string() : error;
  }, "");
  return verb
      .add_option("--shard", shard,
                  "compute only part K of N (K from 0 to N - 1, N 1 to " + std::to_string(shard_count_max) +
                      ") and write it as a part file for merge")
      ->check(part)
      ->option_text("K/N");
}

CLI::Option* add_output_option(CLI::App& verb, std::string& output) {
  return add_output_option(verb, output,
                           "write the table, or with --shard the part file, to this file, whole or not at "
                           "all; - for standard output (the default)");
}

// Looks at whether an option was given, not at its value, so a default does not count. With both
// --tsv and --digits on the command line the error names the one listed first.
void refuse_with_shard(std::initializer_list<const CLI::Option*> table_options) {
  for (const CLI::Option* option : table_options) {
    if (option != nullptr && option->count() > 0) {
      throw CLI::ValidationError(option->get_name(),
                                 "a part file holds numbers, not a table: give it to merge, which prints the "
                                 "table of the parts");
    }
  }
}

// `count` must hold its default at this call, as the help quotes it. `low` must not be negative,
// because it is cast to unsigned for the words of the range.
CLI::Option* add_count_option(CLI::App& verb, const std::string& name, std::int64_t& count, std::int64_t low,
                              const std::string& what, const std::string& more) {
  const std::string range = range_words(static_cast<std::uint64_t>(low), static_cast<std::uint64_t>(shard_count_max));
  return verb
      .add_option(name, count, what + ", " + range + " (default " + std::to_string(count) + more + ")")
      ->check(decimal_number(what + " are a whole number from " + range))
      ->check(CLI::Range(low, shard_count_max))
      ->option_text("N");
}

void add_split_table_options(CLI::App& verb, SplitTableOptions& options, const std::string& tsv_help) {
  verb.add_flag("--tsv", options.tsv, tsv_help);
  add_digits_option(verb, options.digits);
  add_shard_option(verb, options.shard);
  add_output_option(verb, options.output);
}

// Needs add_split_table_options to have been called on this verb, because get_option throws for a
// name it does not know. Before parsing, count() is 0 for each option and nothing would be
// refused.
void check_split_table_options(const CLI::App& verb, SplitTableOptions& options) {
  const CLI::Option* digits = verb.get_option("--digits");
  if (!options.shard.empty()) refuse_with_shard({verb.get_option("--tsv"), digits});
  options.digits_given = digits->count() > 0;
}

RunFiles run_files(const std::string& answers, const std::string& names) {
  RunFiles files;
  files.answers = answers;
  // An empty `names` stands for an option not given, so the field is left as RunFiles makes it.
  if (!names.empty()) files.names = names;
  // getenv returns null when TABSIZE is not set, and that null is handed on as it is.
  files.tab_size = textio::tab_size_from(std::getenv("TABSIZE"));
  return files;
}

}  // namespace tools
