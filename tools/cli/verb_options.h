#pragma once
// The options every verb takes the same way: the answers file, the names
// file and the run files they name; seeds, threads, significant digits,
// counts of replicates, parts of a split run and the output file.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "tools/run/run_files.h"
#include "tools/text/plain_numbers.h"

namespace CLI {
class App;
class Option;
class Validator;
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

// A check of an option's text: decimal digits alone, else `refusal`; leading
// zeros are dropped before the number is read (the option parser would read
// "010" as octal).
[[nodiscard]] CLI::Validator decimal_number(const std::string& refusal);

// --threads N, 1 to 4096; 0 (the default) stands for one for each core.
CLI::Option* add_threads_option(CLI::App& verb, int& threads);
// The threads to use: `threads`, or one for each core where it is 0.
[[nodiscard]] int threads_to_use(int threads);

// --digits N: the significant digits of the numbers for people, 1 to 17
// (default 4).
CLI::Option* add_digits_option(CLI::App& verb, int& digits);

// --shard K/N: only the replicates of part K of N, written as a part file
// for merge. `shard` keeps the text as given; parse_shard reads it.
CLI::Option* add_shard_option(CLI::App& verb, std::string& shard);

// -o,--output FILE as above, with the words of a verb whose output is its
// table or, with --shard, its part file, written whole or not at all; -
// (the default) for standard output.
CLI::Option* add_output_option(CLI::App& verb, std::string& output);

// With --shard a verb writes a part, and merge prints the table: a usage
// error (CLI::ValidationError) naming the first of `table_options` given.
void refuse_with_shard(std::initializer_list<const CLI::Option*> table_options);

// A count of permutations or replicates, `name` N, from `low` to 2^40 (the
// most a run or its parts take): "WHAT, 0 to 1099511627776 (default 999)"
// and `more` in its help.
CLI::Option* add_count_option(CLI::App& verb, const std::string& name, std::int64_t& count, std::int64_t low,
                              const std::string& what, const std::string& more = "");

// The options of a verb whose table may be computed in parts: --tsv,
// --digits N, --shard K/N and -o FILE.
struct SplitTableOptions {
  bool tsv = false;
  int digits = default_digits;
  bool digits_given = false;
  std::string shard;  // empty: the whole run
  std::string output = "-";
};
void add_split_table_options(CLI::App& verb, SplitTableOptions& options, const std::string& tsv_help);

// Once the command line is parsed: with --shard, --tsv and --digits refused
// (refuse_with_shard); whether --digits was given.
void check_split_table_options(const CLI::App& verb, SplitTableOptions& options);

// The run the options name (no names file where --names was not given),
// read with the tab stops TABSIZE sets.
[[nodiscard]] RunFiles run_files(const std::string& answers, const std::string& names);

}  // namespace tools
