// merge: the parts of a run split with --shard K/N joined into the table of
// the unsplit run, byte for byte.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "tools/cli/verb_options.h"
#include "tools/cli/verb_run.h"
#include "tools/cli/verbs.h"
#include "tools/run/diagnostics.h"
#include "tools/shard/part_file.h"

namespace tools {

namespace {

// Joins the part files of a split run and prints the table the unsplit run would have printed.
// Every part is read and parsed, merge_parts makes one whole of them, and the verb named in that
// whole decides which function writes the table and gives the exit status. Errors in the parts and
// a lack of memory both leave run_merge as InputError.
struct MergeOptions {
  std::vector<std::string> parts;
  bool tsv = false;
  int digits = default_digits;
  // Tells a --digits given on the command line from the default, which the value of digits alone
  // cannot do.
  bool digits_given = false;
  std::string output = "-";
};

std::string read_part_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // An empty file is no read error here: inserting nothing sets the fail bit of bytes, not of in,
  // so an empty string goes on to parse_part. A file that did not open skips this step and is
  // caught by the next test.
  if (in) bytes << in.rdbuf();
  if (!in) throw input_error(path, std::string("cannot read the part: ") + std::strerror(errno));
  return bytes.str();
}

int run_merge(const MergeOptions& options) {
  try {
    std::vector<ParsedPart> parts;
    for (const std::string& path : options.parts) parts.push_back(parse_part(read_part_file(path), path));
    const ParsedPart whole = merge_parts(parts);
    // The parsed parts are dropped before the table is computed, so that they do not take up
    // memory beside the whole.
    parts.clear();
    const TableOutput output{options.output, options.tsv, options.digits, options.digits_given};
    const std::string& verb = whole.part.verb;
    if (verb == "permute") return permute_merged(whole, output);
    if (verb == "relate") return relate_merged(whole, output);
    if (verb == "bootstrap") return bootstrap_merged(whole, output);
    throw part_error(whole, 2, "a part of " + verb + ", which has no parts that merge joins");
  } catch (const PartFileError& e) {
    throw InputError(e.what());
  } catch (const std::bad_alloc&) {
    // The try block spans reading, merging and writing the table, so memory running out in any of
    // these steps ends here.
    throw InputError("not enough memory for the replicates of the parts");
  }
}

}  // namespace

void add_merge_verb(CLI::App& app, VerbRun& run) {
  auto* verb = app.add_subcommand(
      "merge", "Join the parts of a run split with --shard K/N into the table of the unsplit run.");
  verb->footer(
      "Give every part of one run, in any order: those that permute, relate or bootstrap wrote with "
      "--shard K/N for K from 0 to N - 1. merge checks that they belong together (the same verb, inputs, "
      "settings and number of parts) and that none is missing or repeated, and prints exactly what the "
      "unsplit run prints with the same --tsv and --digits, on standard output and standard error, with "
      "its exit status.\n"
      "Exit status: the unsplit run's (0, or 1 where it finds a NaN); 2 for a usage error, when a part "
      "cannot be read, is damaged, missing, repeated or of another run (named on standard error), or when "
      "the output cannot be written.");
  auto options = std::make_shared<MergeOptions>();
  verb->add_option("PART", options->parts, "the part files, every part of the run once")
      ->required()
      ->option_text("FILE...");
  verb->add_flag("--tsv", options->tsv, "the table tab-separated, as the verb's --tsv");
  CLI::Option* digits = add_digits_option(*verb, options->digits);
  verb->add_option("-o,--output", options->output,
                   "write the table to this file, whole or not at all; - for standard output (the default)")
      ->option_text("FILE");
  verb->callback([&run, options, digits] {
    // Read inside the callback because the count is known only once the command line has been
    // parsed. The Option belongs to the verb, so the captured pointer holds as long as the app
    // does.
    options->digits_given = digits->count() > 0;
    run = [options] { return run_guarded("merge", [&] { return run_merge(*options); }); };
  });
}

}  // namespace tools
