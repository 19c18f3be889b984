// The manual's tables of relate and bootstrap, on the examples' real data,
// are what the verbs print: every block marked "<!-- statistics output:
// NAME -->" in doc/biplot-tools.md, its command run in a copy of its
// example's folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/statistics_runs.h"
#include "support/usarrests_example.h"

namespace {

// Keeps the manual's printed tables true by running the commands shown above them.
// statistics_blocks() cuts each marked block into its example folder, its command and the output
// shown; the test then copies that folder's files into a fresh run, passes the command to a shell
// and compares standard output exactly. A change in the verbs' output therefore fails here until
// the manual is brought up to date.
struct Block {
  std::string name, folder, command, shown;
};

std::vector<Block> statistics_blocks() {
  const std::string manual = testsupport::read_whole_file(testsupport::source_dir() + "/doc/biplot-tools.md");
  const std::string marker = "<!-- statistics output: ";
  std::vector<Block> blocks;
  for (std::size_t at = manual.find(marker); at != std::string::npos; at = manual.find(marker, at + 1)) {
    Block block;
    const std::size_t name_end = manual.find(" -->", at);
    block.name = manual.substr(at + marker.size(), name_end - at - marker.size());
    // Steps past the fence and its newline, 4 characters, so the fence must have no language after
    // it.
    const std::size_t start = manual.find("```\n", name_end) + 4;
    const std::size_t end = manual.find("```", start);
    const std::vector<std::string> lines = testsupport::lines(manual.substr(start, end - start));
    EXPECT_GE(lines.size(), 3u) << block.name;
    // The failed check above has been recorded; leaving here keeps lines[0] and lines[1] from
    // being read when they are missing.
    if (lines.size() < 3) continue;
    const std::string cd = "$ cd examples/";
    EXPECT_EQ(lines[0].rfind(cd, 0), 0u) << block.name;
    block.folder = lines[0].substr(cd.size());
    EXPECT_EQ(lines[1].rfind("$ biplot-tools ", 0), 0u) << block.name;
    // Drops the prompt "$ " and keeps the program's name, for the shell to find.
    block.command = lines[1].substr(2);
    for (std::size_t k = 2; k < lines.size(); ++k) block.shown += lines[k] + "\n";
    blocks.push_back(block);
  }
  return blocks;
}

TEST(StatisticsManual, ItsTablesAreWhatTheVerbsPrint) {
  const std::vector<Block> blocks = statistics_blocks();
  std::vector<std::string> names;
  for (const Block& block : blocks) names.push_back(block.name);
  // Fixes the names and their order, so a marker lost from the manual fails instead of testing
  // less.
  EXPECT_EQ(names, (std::vector<std::string>{"usarrests-relate", "varespec-relate", "usarrests-bootstrap"}));
  const std::string tools = BIPLOT_TOOLS_PATH;
  for (const Block& block : blocks) {
    SCOPED_TRACE(block.name);
    testsupport::RunSetup setup;
    const std::filesystem::path folder = testsupport::source_dir() + "/examples/" + block.folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file()) {
        setup.files[entry.path().filename().string()] = testsupport::read_whole_file(entry.path().string());
      }
    }
    setup.program = "/bin/sh";
    // Puts the folder of the built program first in PATH, so the manual's bare "biplot-tools"
    // means that one and not an installed copy.
    setup.arguments = {"-c", "PATH='" + tools.substr(0, tools.rfind('/')) + "':\"$PATH\" && " + block.command};
    const testsupport::RunResult result = testsupport::run_program(setup);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, block.shown);
  }
}

}  // namespace
