// `biplot-tools merge` end to end: runs of permute, relate and bootstrap
// split with --shard into 1, 3 and 7 parts and merged in any order print the
// unsplit run's bytes, warnings and status; bad parts are refused by name;
// and the manual's recipes for GNU parallel and a Slurm job array give the
// unsplit run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/statistics_runs.h"
#include "support/usarrests_example.h"

namespace {

using testsupport::run_tool;
using testsupport::RunResult;
using testsupport::RunSetup;

// A run of four ordinations whose third has its variables at one place
// (relate warns of it), with names.
RunSetup merge_run() {
  // Each ordination has 13 points, 8 objects and then 5 variables, so indexes 8 to 12 in the loop
  // below are the variables.
  testsupport::PlanePoints points = testsupport::random_plane_points(4, 8 + 5, 17);
  for (int m = 8; m < 13; ++m) points[2][static_cast<std::size_t>(m)] = {-0.25, 0.125};
  RunSetup setup = testsupport::plane_run(points, 8);
  // Only ordinations 1 and 4 are named, so outputs mix given and default labels. The comma, blank
  // and backslash in the last name must come through the part files unchanged, as only tabs and
  // line ends separate fields here.
  setup.files["names.tsv"] = "kind\tindex\tname\nordination\t1\tfirst one\nordination\t4\tlast, \\ one\n";
  return setup;
}

// Settings go to the parts and to the unsplit run alike; output options go only to `merge` and the
// unsplit run. A part therefore has to hold enough to be printed in any of these forms later.
struct Split {
  const char* verb;
  std::vector<std::string> settings;                // what the parts are computed with
  std::vector<std::vector<std::string>> outputs;    // the output options merge is given
};

// Takes `a` by value and extends the copy, so a shared list such as `command` can be passed again
// and again without growing.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// For each command and number of parts, the shards are computed one by one, handed to `merge` in a
// folder of their own, and compared with the same command run whole. Standard output, standard
// error and status must all agree.
TEST(Merge, ShardedRunsMergeIntoTheUnsplitRunsBytes) {
  const RunSetup setup = merge_run();
  const std::vector<Split> splits = {
      {"permute", {"--permutations", "40", "--permute", "both", "--seed", "5"}, {{}, {"--tsv"}}},
      {"relate", {"--permutations", "40", "--seed", "5"}, {{}, {"--tsv"}, {"--digits", "7"}}},
      {"relate", {"--permutations", "0"}, {{"--tsv"}}},
      {"bootstrap", {"--replicates", "40", "--resample", "both", "--level", "0.8", "--linkage", "complete"},
       {{}, {"--tsv"}, {"--digits", "3"}}},
  };
  for (const Split& split : splits) {
    const std::vector<std::string> command =
        joined({split.verb, "answers.txt", "--names", "names.tsv"}, split.settings);
    // One part is the edge case where nothing is really split, yet the result still has to pass
    // through the part format.
    for (const std::int64_t n : {1, 3, 7}) {
      SCOPED_TRACE(testing::PrintToString(command) + " in " + std::to_string(n) + " parts");
      // Starts empty and receives part files only. `merge` thus has no answers, data or names file
      // to fall back on, and has to take names and warnings from the parts.
      RunSetup merging;
      std::vector<std::string> parts;
      for (std::int64_t k = 0; k < n; ++k) {
        const std::string name = "part-" + std::to_string(k) + ".txt";
        // Shards count from 0: three parts are 0/3, 1/3 and 2/3.
        const std::string shard = std::to_string(k) + "/" + std::to_string(n);
        const RunResult part = run_tool(setup, joined(command, {"--shard", shard, "-o", name}));
        ASSERT_EQ(part.exit_status, 0) << part.err;
        EXPECT_EQ(part.out, "");
        // Guards the `at` on the next line, which would throw if the part had not been written.
        ASSERT_EQ(part.files.count(name), 1u);
        merging.files[name] = part.files.at(name);
        parts.push_back(name);
        if (k == 0) {
          // Standard output holds the same part.
          EXPECT_EQ(run_tool(setup, joined(command, {"--shard", shard})).out, merging.files[name]);
        }
      }
      // Reversing and then swapping the first two gives an order that neither rises nor falls:
      // parts 0, 1, 2 become 2, 1, 0 and then 1, 2, 0. With one part nothing moves, and with two
      // the swap would only undo the reversal.
      std::reverse(parts.begin(), parts.end());
      if (parts.size() > 2) std::swap(parts[0], parts[1]);
      for (const std::vector<std::string>& output : split.outputs) {
        const RunResult unsplit = run_tool(setup, joined(command, output));
        // Status 1 is let through as well as 0, because the comparison below wants `merge` to
        // repeat whichever the unsplit run gave. Anything higher means there is no result to
        // compare with.
        ASSERT_LE(unsplit.exit_status, 1) << unsplit.err;
        const RunResult merged = run_tool(merging, joined(joined({"merge"}, parts), output));
        EXPECT_EQ(merged.out, unsplit.out) << testing::PrintToString(output);
        // Compares the whole of standard error, so a warning lost in a part, or given once per
        // part instead of once, fails here.
        EXPECT_EQ(merged.err, unsplit.err) << testing::PrintToString(output);
        EXPECT_EQ(merged.exit_status, unsplit.exit_status) << testing::PrintToString(output);
      }
    }
  }
}

// Builds three good parts, p0 to p2, and one spoilt part for each way of not belonging, then gives
// `merge` mixtures of them. A refusal must give status 2, print nothing on standard output and
// open its message as the case says.
TEST(Merge, BadPartsAreRefusedNamingThem) {
  const RunSetup setup = merge_run();
  // Uses EXPECT because googletest's ASSERT macros return without a value and so cannot stand in a
  // lambda that returns a string.
  const auto bootstrap = [&](std::vector<std::string> more) {
    const RunResult r = run_tool(setup, joined({"bootstrap", "answers.txt", "--replicates", "30"}, more));
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return r.out;
  };
  RunSetup merging;
  for (int k = 0; k < 3; ++k) merging.files["p" + std::to_string(k)] = bootstrap({"--shard", std::to_string(k) + "/3"});
  // This is also shard 1/3, so when it takes the place of p1 the seed is the only thing wrong.
  // "named" likewise stands in for p2 and differs from it by its names alone.
  merging.files["seed2"] = bootstrap({"--shard", "1/3", "--seed", "2"});
  merging.files["named"] = bootstrap({"--shard", "2/3", "--names", "names.tsv"});
  merging.files["four"] = bootstrap({"--shard", "1/4"});
  merging.files["relate"] = run_tool(setup, {"relate", "answers.txt", "--permutations", "30", "--shard", "1/3"}).out;
  std::string changed = merging.files["p1"];
  // The line end in front pins the match to the start of a line, and the blank behind keeps
  // "replicate 10" from matching.
  const std::size_t replicate = changed.find("\nreplicate 1 ");
  ASSERT_NE(replicate, std::string::npos);
  // The marker is 13 characters long, so the search begins with the first character after it.
  // Zeros are passed over.
  const std::size_t digit = changed.find_first_of("123456789", replicate + 13);
  // Always a different digit: 9 becomes 8 and any other becomes 9. The file keeps its length and
  // its layout, so only a value in it differs.
  changed[digit] = changed[digit] == '9' ? '8' : '9';
  merging.files["changed"] = changed;
  // Cut after a whole line: the part ends before its end line.
  merging.files["cut"] = merging.files["p1"].substr(0, merging.files["p1"].rfind('\n', merging.files["p1"].size() / 2) + 1);
  merging.files["hello"] = "hello\n";
  struct Case {
    std::vector<std::string> parts;
    std::string err;  // after "biplot-tools merge: "
  };
  // The first part given is the yardstick, hence p0 in the messages about parts that differ. A
  // part given twice is refused even when the set is otherwise complete. "gone" is never put in
  // the folder.
  const Case cases[] = {
      {{"p0", "p2"}, "error: part 1/3 of the run is missing"},
      {{"p2"}, "error: parts 0/3, 1/3 of the run are missing"},
      {{"p0", "p1", "p2", "p1"}, "p1:3: error: part 1/3 is given twice: p1 is that part too"},
      {{"p0", "seed2", "p2"}, "seed2:7: error: the setting seed is \"2\" here, \"1\" in the first part (p0)"},
      {{"p0", "p1", "named"},
       "named:4: error: made from other inputs (answers, data file or names) than the first part (p0)"},
      {{"p0", "four", "p2"}, "four:3: error: part 1/4 of a run split into 4, not 3 as part 0/3 (p0)"},
      {{"p0", "relate", "p2"}, "relate:2: error: a part of relate, not of bootstrap as the first part (p0)"},
      {{"p0", "changed", "p2"}, "changed:"},
      {{"p0", "cut", "p2"}, "cut:"},
      {{"hello"}, "hello:1: error: not a part file of biplot-tools"},
      {{"p0", "gone", "p2"}, "gone: error: cannot read the part: No such file or directory"},
  };
  for (const Case& c : cases) {
    const RunResult result = run_tool(merging, joined({"merge"}, c.parts));
    EXPECT_EQ(result.exit_status, 2) << testing::PrintToString(c.parts);
    EXPECT_EQ(result.out, "") << testing::PrintToString(c.parts);
    // `rfind` from position 0 matches only at the start. An entry that is just "changed:" or
    // "cut:" therefore checks that the part is named and leaves the rest of the message open.
    EXPECT_EQ(result.err.rfind("biplot-tools merge: " + c.err, 0), 0u) << testing::PrintToString(c.parts) << result.err;
  }
  // The table pinned only the file's name for these two parts, so they are merged once more to
  // look for the reason.
  EXPECT_NE(run_tool(merging, {"merge", "p0", "changed", "p2"}).err.find("the checksum does not match"),
            std::string::npos);
  EXPECT_NE(run_tool(merging, {"merge", "p0", "cut", "p2"}).err.find("the part ends before its end line"),
            std::string::npos);
  // The parts themselves merge, and merge's --digits is the unsplit run's.
  EXPECT_EQ(run_tool(merging, {"merge", "p1", "p2", "p0"}).exit_status, 0);
  // Shard 0/1 is the whole run as one part. It is computed without --digits, and the number of
  // digits is chosen only when merging.
  merging.files["permute"] = run_tool(setup, {"permute", "answers.txt", "--permutations", "9", "--shard", "0/1"}).out;
  const RunResult digits = run_tool(merging, {"merge", "permute", "--digits", "3"});
  EXPECT_EQ(digits.exit_status, 0) << digits.err;
  EXPECT_EQ(digits.out, run_tool(setup, {"permute", "answers.txt", "--permutations", "9", "--digits", "3"}).out);
}

// The lines of the block after `marker` in the manual, up to its end.
std::vector<std::string> manual_block(const std::string& marker) {
  const std::string manual = testsupport::read_whole_file(testsupport::source_dir() + "/doc/biplot-tools.md");
  // The opening fence is part of what is searched for, so the block has to follow its marker
  // directly and carry no language name.
  const std::string start = "<!-- recipe: " + marker + " -->\n```\n";
  const std::size_t at = manual.find(start);
  // The function returns a value, so it cannot use ASSERT. It records the failure and returns no
  // lines, and the callers' checks on the size then stop their tests.
  EXPECT_NE(at, std::string::npos) << marker;
  if (at == std::string::npos) return {};
  const std::size_t end = manual.find("```", at + start.size());
  return testsupport::lines(manual.substr(at + start.size(), end - at - start.size()));
}

// A folder with the USArrests example in which the commands find the built
// biplot-tools first on their PATH.
struct RecipeFolder {
  testsupport::Example example;
  // Keeps the folder part of the program's path: /build/bin/biplot-tools gives
  // PATH='/build/bin':"$PATH". The second half stays quoted for the shell to expand, so the
  // system's own commands are still found.
  std::string path_setting() const {
    const std::string tools = BIPLOT_TOOLS_PATH;
    return "PATH='" + tools.substr(0, tools.rfind('/')) + "':\"$PATH\"";
  }
  // Every call is a new shell that enters the example folder itself, so nothing but files carries
  // over from one command to the next. The steps are joined by &&, so a failed `cd` is not taken
  // for success.
  int shell(const std::string& command) const {
    const std::string line = "cd '" + example.dir.path() + "' && " + path_setting() + " && " + command;
    // `std::system` hands the text to sh, while the recipe is to be run by bash. The quoted word
    // RECIPE keeps sh from expanding anything in the lines between, so bash gets the command with
    // its own quotes and variables as written.
    return std::system(("bash -c \"$(cat <<'RECIPE'\n" + line + "\nRECIPE\n)\"").c_str());
  }
};

// The unsplit run the recipes split.
std::string unsplit_bootstrap(const RecipeFolder& folder, const std::string& replicates) {
  // Apart from the replicates and the names this run takes the defaults, so a recipe in the manual
  // has to use the same settings to match it.
  const RunResult whole =
      folder.example.tool({"bootstrap", "answers0.txt", "--names", "names.tsv", "--replicates", replicates});
  EXPECT_EQ(whole.exit_status, 0) << whole.err;
  return whole.out;
}

TEST(Merge, TheManualsGnuParallelRecipeGivesTheUnsplitRun) {
  // A missing command and one that fails both give a status other than 0, and both skip the test.
  if (std::system("parallel --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "GNU parallel is not installed (Debian: apt-get install parallel)";
  }
  const std::vector<std::string> recipe = manual_block("gnu-parallel");
  // The `cd` line and two commands. The `cd` is compared but not run, because `shell` already
  // starts in a copy of the example.
  ASSERT_EQ(recipe.size(), 3u);
  EXPECT_EQ(recipe[0], "$ cd examples/usarrests");
  RecipeFolder folder;
  for (std::size_t k = 1; k < recipe.size(); ++k) {
    ASSERT_EQ(recipe[k].rfind("$ ", 0), 0u) << recipe[k];
    ASSERT_EQ(folder.shell(recipe[k].substr(2)), 0) << recipe[k];
  }
  // The count has to be the one written in the manual's recipe; a change there needs the same
  // change here.
  EXPECT_EQ(folder.example.dir.read_file("bootstrap.txt"), unsplit_bootstrap(folder, "9999"));
}

TEST(Merge, TheManualsSlurmJobArrayGivesTheUnsplitRun) {
  // The job script, run for every task of the array as Slurm would run it,
  // then the merge.
  const std::vector<std::string> recipe = manual_block("slurm");
  // The least that makes sense is five lines: `cd`, `cat`, one line of script, the submission and
  // one command after it.
  ASSERT_GE(recipe.size(), 5u);
  EXPECT_EQ(recipe[0], "$ cd examples/usarrests");
  ASSERT_EQ(recipe[1], "$ cat bootstrap-parts.sh");
  std::string script;
  std::size_t k = 2;
  // The script is what `cat` shows, so it runs up to the next line with a prompt. A script line
  // that itself began with "$ " would end it too early.
  for (; k < recipe.size() && recipe[k].rfind("$ ", 0) != 0; ++k) script += recipe[k] + "\n";
  // Makes sure of both the submission line at `k` and at least one command behind it.
  ASSERT_LT(k + 1, recipe.size());
  const std::string submit = recipe[k].substr(2);
  const std::string array = "--array=0-";
  ASSERT_EQ(submit.rfind("sbatch " + array, 0), 0u) << submit;
  // 7 is the length of "sbatch " and `array` has 10 characters, so reading starts at offset 17,
  // just behind "0-". From "sbatch --array=0-99 x.sh" `atoi` takes 99 and stops at the blank,
  // which makes 100 tasks.
  const int last = std::atoi(submit.c_str() + 7 + array.size());
  // `atoi` gives 0 when no digit follows, so this catches an unreadable range as well as an array
  // of a single task.
  ASSERT_GT(last, 0);
  RecipeFolder folder;
  folder.example.dir.write_file("bootstrap-parts.sh", script);
  for (int task = 0; task <= last; ++task) {
    // Sets the two variables that Slurm would give each task and starts the script with sh, to
    // which any #SBATCH lines are plain comments. The tasks run one after another, in the same
    // folder.
    ASSERT_EQ(folder.shell("SLURM_ARRAY_TASK_ID=" + std::to_string(task) + " SLURM_CPUS_PER_TASK=1 sh bootstrap-parts.sh"), 0)
        << task;
  }
  // The first step passes over the submission line, whose work the loop above has done. What
  // remains works on the part files left in the folder.
  for (++k; k < recipe.size(); ++k) ASSERT_EQ(folder.shell(recipe[k].substr(2)), 0) << recipe[k];
  EXPECT_EQ(folder.example.dir.read_file("bootstrap.txt"), unsplit_bootstrap(folder, "99999"));
}

}  // namespace
