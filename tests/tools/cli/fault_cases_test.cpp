// biplot-tools under faults, end to end through the built command: standard
// output on a full device, closed or a pipe nobody reads; names that hold
// terminal controls. Each case checks the exit status, the message, what
// reached standard output, and the files left in the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/example_run.h"
#include "support/run_harness.h"

namespace {

using testsupport::RunResult;
using testsupport::RunSetup;

// Two ordinations of two objects and two variables in two dimensions.
const std::string answers = "b.dat\n2\n2\n2\n2\n0\n";
// Names that would retitle the terminal and clear it, one with a C1 control
// introducer, one with a byte that is not UTF-8.
const std::string hostile_names =
    "kind\tindex\tname\n"
    "ordination\t1\t\x1b]0;pwned\x07\x1b[2J\n"
    "ordination\t2\t\xc2\x9b" "31mred\n"
    "object\t1\tA\tB\r\n"
    "variable\t2\tLatin-1 \xe9\n";

enum class Output { file, full_device, closed, broken_pipe };

struct FaultCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  // Standard error holds this (empty: standard error is empty).
  std::string err;
  // Standard output holds each of these (when it is a file).
  std::vector<std::string> out = {};
  Output output = Output::file;
  std::map<std::string, std::string> files = {};  // beside b.dat and answers.txt
  std::vector<std::string> made = {};            // files the run makes
  std::vector<std::string> setup = {};           // shell commands in the folder first
  std::vector<std::string> background = {};      // started beside the run, waited for after it
  std::optional<unsigned long long> memory = {};  // bytes of address space
  std::optional<unsigned long long> file_size = {};  // bytes a file may reach
  std::optional<std::string> tab_size = {};       // TABSIZE
  // It takes gigabytes of memory: left out of the sanitized build, whose
  // shadow memory would double them.
  bool heavy = false;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// A gigabyte of address space: room for the command, not for a line that
// never ends.
constexpr unsigned long long one_gigabyte = 1ull << 30;

// The lines of a text hold no control character but the line feed (and,
// where `tabs`, the tab), and no byte that is not UTF-8 (U+FFFD in its
// place): nothing read from an input reaches a terminal as a control.
void expect_no_controls(const std::string& text, bool tabs, const char* stream) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool allowed = byte == '\n' || (tabs && byte == '\t');
    EXPECT_TRUE(allowed || (byte >= 0x20 && byte != 0x7f))
        << stream << " holds the byte " << int(byte) << " at " << i << ":\n" << text;
    if (byte == 0xc2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      EXPECT_FALSE(next >= 0x80 && next < 0xa0) << stream << " holds a C1 control:\n" << text;
    }
    if (byte == 0xe9) ADD_FAILURE() << stream << " holds a Latin-1 byte:\n" << text;
  }
}

void expect_case(const FaultCase& c) {
  SCOPED_TRACE(c.name);
  // The address sanitizer needs more address space than a limit leaves.
  if (sanitized && (c.memory || c.heavy)) return;
  RunSetup setup;
  setup.program = BIPLOT_TOOLS_PATH;
  setup.files = {{"b.dat", testsupport::example_data}, {"answers.txt", answers}};
  for (const auto& [name, bytes] : c.files) setup.files[name] = bytes;
  setup.arguments = c.arguments;
  setup.setup_commands = c.setup;
  setup.background_commands = c.background;
  setup.address_space_limit = c.memory;
  setup.file_size_limit = c.file_size;
  setup.tab_size = c.tab_size;
  setup.timeout_seconds = 120;
  switch (c.output) {
    case Output::file: break;
    case Output::full_device: setup.stdout_path = "/dev/full"; break;
    case Output::closed: setup.closed_streams = {1}; break;
    case Output::broken_pipe: setup.stdout_closed_pipe = true; break;
  }
  const RunResult result = testsupport::run_program(setup);
  ASSERT_FALSE(result.timed_out) << "no end within the timeout";
  EXPECT_EQ(result.exit_status, c.status) << result.err;
  if (c.err.empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_NE(result.err.find(c.err), std::string::npos) << "no\n  " << c.err << "\nin\n"
                                                         << result.err;
  }
  for (const std::string& text : c.out) {
    EXPECT_NE(result.out.find(text), std::string::npos) << "no\n  " << text << "\nin\n"
                                                        << result.out;
  }
  expect_no_controls(result.err, false, "standard error");
  expect_no_controls(result.out, true, "standard output");
  // The inputs as they were; nothing else made but what the case names,
  // and no temporary file left.
  for (const auto& [name, bytes] : setup.files) {
    const auto left = result.files.find(name);
    ASSERT_NE(left, result.files.end()) << name << " is gone";
    EXPECT_EQ(left->second, bytes) << name << " was changed";
  }
  for (const auto& [name, bytes] : result.files) {
    if (setup.files.count(name) != 0) continue;
    EXPECT_NE(std::find(c.made.begin(), c.made.end(), name), c.made.end())
        << name << " was made";
  }
  for (const std::string& name : c.made) {
    EXPECT_NE(result.files.count(name), 0u) << name << " was not made";
  }
}

TEST(FaultCases, StandardOutputThatCannotBeWritten) {
  const std::string full = "<stdout>: error: cannot write: No space left on device\n";
  const std::string closed = "<stdout>: error: cannot write: Bad file descriptor\n";
  const std::string broken = "<stdout>: error: cannot write: Broken pipe\n";
  const FaultCase cases[] = {
      {"check's findings", {"check", "answers.txt"}, 2, "biplot-tools check: " + full, {},
       Output::full_device},
      {"check's table", {"check", "--tsv", "answers.txt"}, 2, "biplot-tools check: " + full, {},
       Output::full_device},
      {"check with standard output closed", {"check", "answers.txt"}, 2,
       "biplot-tools check: " + closed, {}, Output::closed},
      {"check into a pipe nobody reads", {"check", "answers.txt"}, 2,
       "biplot-tools check: " + broken, {}, Output::broken_pipe},
      {"a check that finds errors still fails with 2", {"check", "answers.txt"}, 2,
       "biplot-tools check: " + full, {}, Output::full_device,
       {{"b.dat", "1 0\n0 2\n"}}},
      {"explain's tables", {"explain", "answers.txt", "1", "2"}, 2,
       "biplot-tools explain: " + full, {}, Output::full_device},
      {"explain's table for scripts", {"explain", "--tsv", "answers.txt", "1", "2"}, 2,
       "biplot-tools explain: " + closed, {}, Output::closed},
      {"plot's picture", {"plot", "answers.txt"}, 2, "biplot-tools plot: " + full, {},
       Output::full_device},
      {"permute's table", {"permute", "--permutations", "9", "answers.txt"}, 2,
       "biplot-tools permute: " + full, {}, Output::full_device},
      {"permute's table, closed", {"permute", "--permutations", "9", "--tsv", "answers.txt"}, 2,
       "biplot-tools permute: " + closed, {}, Output::closed},
      {"the help", {"--help"}, 2, "biplot-tools: " + full, {}, Output::full_device},
      {"a verb's help", {"explain", "--help"}, 2, "biplot-tools explain: " + closed, {},
       Output::closed},
      {"the version", {"--version"}, 2, "biplot-tools: " + full, {}, Output::full_device},
      {"the version, closed", {"--version"}, 2, "biplot-tools: " + closed, {}, Output::closed},
      // Nothing for standard output: no file takes the closed descriptor's
      // place, so the picture is whole and nothing fails.
      {"a picture to a file with standard output closed",
       {"plot", "answers.txt", "-o", "pic.svg"}, 0, "", {}, Output::closed, {}, {"pic.svg"}},
      {.name = "explain's tables past a file-size limit",
       .arguments = {"explain", "answers.txt", "1", "2"},
       .status = 2,
       .err = "biplot-tools explain: <stdout>: error: cannot write: File too large\n",
       .file_size = 512},
      {.name = "a picture to a full device",
       .arguments = {"plot", "answers.txt", "-o", "/dev/full"},
       .status = 2,
       .err = "biplot-tools plot: /dev/full: error: cannot write"},
      // A usage error is told, whatever standard output is.
      {"a usage error", {"check"}, 2, "biplot-tools check: ANSWERS is required\n", {},
       Output::full_device},
  };
  for (const FaultCase& c : cases) expect_case(c);
}

// Names and arguments that hold terminal controls, newlines and bytes that
// are not UTF-8 are shown escaped in every table, table for scripts and
// message; a table for scripts keeps one row to a line.
TEST(FaultCases, HostileNamesAndArguments) {
  const std::map<std::string, std::string> names = {{"names.tsv", hostile_names}};
  // The verb and its options, then the answers, then the rest, then the names.
  const auto args = [](std::vector<std::string> verb, std::vector<std::string> rest = {}) {
    verb.push_back("answers.txt");
    verb.insert(verb.end(), rest.begin(), rest.end());
    verb.insert(verb.end(), {"--names", "names.tsv"});
    return verb;
  };
  const FaultCase cases[] = {
      {"explain's text", args({"explain"}, {"1", "2"}), 0, "",
       {"A: ordination 1 (\\x1b]0;pwned\\x07\\x1b[2J)", "B: ordination 2 (\\u009b31mred)",
        "A\\x09B", "Latin-1 \xef\xbf\xbd"},
       Output::file, names},
      {"explain's table for scripts", args({"explain", "--tsv"}, {"1", "2"}), 0, "",
       {"\tA\\x09B\t", "\tLatin-1 \xef\xbf\xbd\t"}, Output::file, names},
      {"permute's text", args({"permute", "--permutations", "9"}), 0, "",
       {"\\x1b]0;pwned\\x07\\x1b[2J", "\\u009b31mred"}, Output::file, names},
      {"permute's table for scripts", args({"permute", "--permutations", "9", "--tsv"}), 0, "",
       {"\\x1b]0;pwned\\x07\\x1b[2J\t\\u009b31mred\t"}, Output::file, names},
      {"check's findings name the points", args({"check"}), 0, "", {}, Output::file,
       {{"names.tsv", hostile_names}, {"b.dat", testsupport::example_data}}},
      {"an ordination asked for by a hostile name", args({"explain"}, {"\x1b[2J", "2"}), 2,
       "biplot-tools explain: no ordination is named '\\x1b[2J'", {}, Output::file, names},
      {"an unknown verb", {"\x1b]0;pwned\x07"}, 2,
       "biplot-tools: unknown verb '\\x1b]0;pwned\\x07'", {}, Output::file},
      {"an unknown option", {"check", "--\x1b[2J", "answers.txt"}, 2, "\\x1b[2J"},
      {"a names file line that holds a control", args({"check"}), 2,
       "names.tsv:2:1: error: kind '\\x1b[2J' is none of ordination, object, variable",
       {}, Output::file, {{"names.tsv", "kind\tindex\tname\n\x1b[2J\t1\tx\n"}}},
      {"a data file named with controls", {"check", "answers.txt"}, 1,
       "", {"answers.txt:1:1: note: biplot-compare opens the data file 'd\\x1b[2J.dat'",
            "d\\x1b[2J.dat:3:1: error: 'x\\x1b[2J' at ordination 1, variable 1, dimension 1 is not a "
            "number"},
       Output::file, {{"answers.txt", "d\x1b[2J.dat\n2\n2\n2\n2\n0\n"},
                      {"d\x1b[2J.dat", "1 0\n0 2\nx\x1b[2J 4\n1 1\n1 1\n2 0\n0 1\n-1 2\n"}}},
      {"explain refuses that data file, its name shown", {"explain", "answers.txt", "1", "2"}, 2,
       "d\\x1b[2J.dat:3:1: error: 'x\\x1b[2J' at ordination 1, variable 1, dimension 1 is not a "
       "number", {}, Output::file,
       {{"answers.txt", "d\x1b[2J.dat\n2\n2\n2\n2\n0\n"},
        {"d\x1b[2J.dat", "1 0\n0 2\nx\x1b[2J 4\n1 1\n1 1\n2 0\n0 1\n-1 2\n"}}},
  };
  for (const FaultCase& c : cases) expect_case(c);
}

// Memory that runs out, and lines that would take more than a line may:
// the program's message for a failed allocation, with what was being read,
// or the bound a line passed; never an abort.
TEST(FaultCases, MemoryThatRunsOutAndLinesThatNeverEnd) {
  const std::map<std::string, std::string> zero = {{"z.txt", "/dev/zero\n2\n2\n2\n2\n0\n"}};
  const std::string not_held =
      "/dev/zero:1:1: error: not enough memory to hold line 1, which is read whole as "
      "biplot-compare reads it: 10004 Buffer allocation failed\n";
  const std::string too_long =
      "/dev/zero:1:1: error: line 1 is longer than biplot-tools holds a line: 2147483647 "
      "characters, the longest record of biplot-compare's files\n";
  const FaultCase cases[] = {
      {.name = "explain on /dev/zero as the data file, memory limited",
       .arguments = {"explain", "z.txt", "1", "2"},
       .status = 2,
       .err = "biplot-tools explain: " + not_held,
       .files = zero,
       .memory = one_gigabyte},
      {.name = "plot on /dev/zero, memory limited",
       .arguments = {"plot", "z.txt", "-o", "pic.svg"},
       .status = 2,
       .err = "biplot-tools plot: " + not_held,
       .files = zero,
       .memory = one_gigabyte},
      {.name = "permute on /dev/zero, memory limited",
       .arguments = {"permute", "z.txt"},
       .status = 2,
       .err = "biplot-tools permute: " + not_held,
       .files = zero,
       .memory = one_gigabyte},
      {.name = "explain on /dev/zero: the line's bound",
       .arguments = {"explain", "z.txt", "1", "2"},
       .status = 2,
       .err = "biplot-tools explain: " + too_long,
       .files = zero,
       .heavy = true},
      {.name = "permutations that do not fit in memory",
       .arguments = {"permute", "--permutations", "68719476736", "answers.txt"},
       .status = 2,
       .err = "biplot-tools permute: answers.txt: error: not enough memory for 68719476736 "
              "permutations of every pair of ordinations: 10004 Buffer allocation failed\n",
       .memory = one_gigabyte},
      {.name = "huge counts: arrays the memory cannot hold",
       .arguments = {"explain", "answers.txt", "1", "2"},
       .status = 2,
       .err = "biplot-tools explain: b.dat: error: not enough memory for the arrays of this run: "
              "10004 Buffer allocation failed\n",
       .files = {{"answers.txt", "b.dat\n50\n10\n1000000\n0\n0\n"}},
       .memory = one_gigabyte},
  };
  for (const FaultCase& c : cases) expect_case(c);
}

// Names files that are no files, or that never end: each refused at once
// or at its bound, with what it is.
TEST(FaultCases, NamesFilesThatAreNoFilesOrNeverEnd) {
  const auto check_with = [](const char* names) {
    return std::vector<std::string>{"check", "--names", names, "answers.txt"};
  };
  const FaultCase cases[] = {
      {.name = "/dev/zero",
       .arguments = check_with("/dev/zero"),
       .status = 2,
       .err = "biplot-tools check: /dev/zero: error: cannot read the names file: it is a device, "
              "not a file\n"},
      {.name = "/dev/urandom, for explain",
       .arguments = {"explain", "--names", "/dev/urandom", "answers.txt", "1", "2"},
       .status = 2,
       .err = "biplot-tools explain: /dev/urandom: error: cannot read the names file: it is a "
              "device, not a file\n"},
      {.name = "a directory",
       .arguments = check_with("folder"),
       .status = 2,
       .err = "biplot-tools check: folder: error: cannot read the names file: it is a directory\n",
       .setup = {"mkdir folder"}},
      {.name = "a FIFO that never ends a line",
       .arguments = check_with("names.fifo"),
       .status = 2,
       .err = "biplot-tools check: names.fifo:1:1: error: line 1 is longer than 65536 bytes, the "
              "most a line of a names file holds\n",
       .setup = {"mkfifo names.fifo"},
       .background = {"cat /dev/zero > names.fifo 2>/dev/null"}},
      {.name = "a FIFO of blank lines that never ends",
       .arguments = check_with("names.fifo"),
       .status = 2,
       .err = "biplot-tools check: names.fifo: error: the names file is larger than 256 MiB, the "
              "most biplot-tools reads of one\n",
       .setup = {"mkfifo names.fifo"},
       .background = {"(printf 'kind\\tindex\\tname\\n'; yes '') > names.fifo 2>/dev/null"}},
      {.name = "a names file from a process substitution is read",
       .arguments = check_with("names.fifo"),
       .status = 0,
       .err = "",
       .out = {"check: b.dat fits its answers: biplot-compare reads all 8 points and gives finite "
               "distances"},
       .setup = {"mkfifo names.fifo"},
       .background = {"printf 'kind\\tindex\\tname\\nobject\\t1\\tA\\n' > names.fifo"}},
  };
  for (const FaultCase& c : cases) expect_case(c);
}

// Data files that come as they are written, or never end: check leaves a
// FIFO's or a device's data to the program and says the run cannot be
// judged; the other verbs read as the program reads, and no further; a
// file of anything but numbers is read up to a bound.
TEST(FaultCases, DataFilesThatAreFifosDevicesOrEndless) {
  const auto answers_for = [](const std::string& data) {
    return std::map<std::string, std::string>{{"answers.txt", data + "\n2\n2\n2\n2\n0\n"}};
  };
  const std::string unjudged = "which check leaves to biplot-compare\n";
  std::string garbage;
  for (int line = 0; line < 3000; ++line) garbage += "x y\n";
  const FaultCase cases[] = {
      {.name = "check on a FIFO nobody writes",
       .arguments = {"check", "answers.txt"},
       .status = 1,
       .err = "",
       .out = {"pipe.dat: error: a FIFO: check does not read it, so as to leave its data to "
               "biplot-compare (and not to wait for an end that may never come), and the run "
               "cannot be judged without reading it",
               "check: 1 error, 0 warnings: the run cannot be judged without reading 'pipe.dat', "
               "a FIFO, " + unjudged},
       .files = answers_for("pipe.dat"),
       .setup = {"mkfifo pipe.dat"}},
      {.name = "check on /dev/urandom",
       .arguments = {"check", "answers.txt"},
       .status = 1,
       .err = "",
       .out = {"check: 1 error, 0 warnings: the run cannot be judged without reading "
               "'/dev/urandom', a device, " + unjudged},
       .files = answers_for("/dev/urandom")},
      {.name = "check on /dev/zero, memory limited",
       .arguments = {"check", "--tsv", "answers.txt"},
       .status = 1,
       .err = "",
       .out = {"error\t/dev/zero\t\t\t\t\t\t\ta device: check does not read it"},
       .files = answers_for("/dev/zero"),
       .memory = one_gigabyte},
      {.name = "explain on /dev/urandom stops at its first value, as the program does",
       .arguments = {"explain", "answers.txt", "1", "2"},
       .status = 2,
       .err = "is not a number: biplot-compare stops with 10016 Illegal character in numeric input",
       .files = answers_for("/dev/urandom")},
      {.name = "explain on a FIFO whose writer goes on after the points",
       .arguments = {"explain", "answers.txt", "1", "2"},
       .status = 0,
       .err = "",
       .out = {"The 4 pairs of largest share, of 4"},
       .files = answers_for("pipe.dat"),
       .setup = {"mkfifo pipe.dat"},
       .background = {"(cat b.dat; sleep 2; echo 5 5) > pipe.dat 2>/dev/null"}},
      {.name = "check on a file of 6000 values that are not numbers",
       .arguments = {"check", "answers.txt"},
       .status = 1,
       .err = "",
       .out = {"g.dat: note: 980 more values that are not numbers, then check stopped",
               "g.dat:500:3: note: check stopped reading here, at the 1000th value that is not a "
               "number (biplot-compare stops at the first)",
               "check: 20 errors, 0 warnings: biplot-compare stops at g.dat:1:1 with 10016 "
               "Illegal character in numeric input"},
       .files = {{"answers.txt", "g.dat\n2\n2\n1500\n1500\n0\n"}, {"g.dat", garbage}}},
  };
  for (const FaultCase& c : cases) expect_case(c);
}

// Arguments beyond what they may be, or written as a slip: refused with
// the rule they break, never taken as something else.
TEST(FaultCases, ArgumentsRefusedOrTakenAsWritten) {
  const std::string seed_rule =
      "biplot-tools permute: --seed: the seed is a whole number from 0 to 18446744073709551615\n";
  const auto permute_seed = [](const char* seed) {
    return std::vector<std::string>{"permute", "--permutations", "9", "--seed", seed,
                                    "answers.txt"};
  };
  const FaultCase cases[] = {
      {.name = "a seed of 2^64", .arguments = permute_seed("18446744073709551616"), .status = 2,
       .err = seed_rule},
      {.name = "a seed of -1", .arguments = permute_seed("-1"), .status = 2, .err = seed_rule},
      {.name = "a seed in another base", .arguments = permute_seed("0x10"), .status = 2,
       .err = seed_rule},
      {.name = "a seed with an exponent", .arguments = permute_seed("1e3"), .status = 2,
       .err = seed_rule},
      {.name = "the largest seed", .arguments = permute_seed("18446744073709551615"), .status = 0,
       .err = "", .out = {"Number of permutations: 9 per pair, seed 18446744073709551615"}},
      {.name = "a seed with leading zeros", .arguments = permute_seed("0042"), .status = 0,
       .err = "", .out = {"Number of permutations: 9 per pair, seed 42"}},
      {.name = "-o=x, a slip for -o x", .arguments = {"plot", "answers.txt", "-o=x.svg"},
       .status = 2,
       .err = "biplot-tools plot: --output: '=x.svg' begins with '=': write -o x.svg or "
              "--output=x.svg (./=x.svg for a file whose name begins so)\n"},
      {.name = "--output==x", .arguments = {"explain", "answers.txt", "1", "2", "--output==x.svg"},
       .status = 2, .err = "biplot-tools explain: --output: '=x.svg' begins with '='"},
      {.name = "-o x", .arguments = {"plot", "answers.txt", "-o", "x.svg"}, .status = 0,
       .err = "", .made = {"x.svg"}},
      {.name = "--output x", .arguments = {"plot", "answers.txt", "--output", "x.svg"},
       .status = 0, .err = "", .made = {"x.svg"}},
      {.name = "--output=x", .arguments = {"plot", "answers.txt", "--output=x.svg"}, .status = 0,
       .err = "", .made = {"x.svg"}},
      {.name = "a file whose name begins with =",
       .arguments = {"explain", "answers.txt", "1", "2", "-o", "./=x.svg"}, .status = 0,
       .err = "", .made = {"=x.svg"}},
  };
  for (const FaultCase& c : cases) expect_case(c);
}

}  // namespace
