#pragma once
// Runs for the end-to-end tests of relate, bootstrap and merge: small runs of
// random points written as a data file and its answers, the examples' own
// files, the tool run on them, and its tab-separated tables read back.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/run_harness.h"
#include "tools/random/random_stream.h"

namespace testsupport {

// Ordination i's points (objects first), each a point of 2 coordinates.
using PlanePoints = std::vector<std::vector<std::pair<double, double>>>;

// `ordinations` biplots of objects + variables points, coordinates in
// [-0.5, 0.5) from a seed, each a 32-bit value written with 9 digits.
inline PlanePoints random_plane_points(int ordinations, int points, std::uint64_t seed) {
  tools::SplitMix64 random(seed);
  PlanePoints all(static_cast<std::size_t>(ordinations));
  for (auto& ordination : all) {
    for (int j = 0; j < points; ++j) {
      const auto x = static_cast<float>(static_cast<double>(random.next() >> 40) / 16777216.0 - 0.5);
      const auto y = static_cast<float>(static_cast<double>(random.next() >> 40) / 16777216.0 - 0.5);
      ordination.emplace_back(x, y);
    }
  }
  return all;
}

// The run's data file "run.dat", one point to a line, and its answers
// "answers.txt" (weighting option 0).
inline RunSetup plane_run(const PlanePoints& points, int objects) {
  std::string data;
  char line[64];
  for (const auto& ordination : points) {
    for (const auto& [x, y] : ordination) {
      std::snprintf(line, sizeof line, "%.9g %.9g\n", x, y);
      data += line;
    }
  }
  RunSetup setup;
  setup.files["run.dat"] = data;
  const int variables = static_cast<int>(points.front().size()) - objects;
  setup.files["answers.txt"] = "run.dat\n2\n" + std::to_string(points.size()) + "\n" + std::to_string(objects) +
                               "\n" + std::to_string(variables) + "\n0\n";
  return setup;
}

// The files of examples/NAME, each by its name.
inline RunSetup example_run(const std::string& name, const std::vector<std::string>& files) {
  RunSetup setup;
  for (const std::string& file : files) {
    setup.files[file] = read_whole_file(source_dir() + "/examples/" + name + "/" + file);
  }
  return setup;
}

inline RunResult run_tool(RunSetup setup, std::vector<std::string> arguments) {
  setup.program = BIPLOT_TOOLS_PATH;
  setup.arguments = std::move(arguments);
  setup.timeout_seconds = 300;
  return run_program(setup);
}

inline RunResult run_compare(RunSetup setup, const std::string& answers) {
  setup.program = BIPLOT_COMPARE_PATH;
  setup.input = answers;
  return run_program(setup);
}

// A command the tool refuses: status 2, nothing on standard output, and
// `in_err` in what it says on standard error.
struct Refused {
  const RunSetup& setup;
  std::vector<std::string> arguments;
  std::string in_err;
};

inline void expect_refused(const std::vector<Refused>& cases) {
  for (const Refused& c : cases) {
    const RunResult result = run_tool(c.setup, c.arguments);
    EXPECT_EQ(result.exit_status, 2) << testing::PrintToString(c.arguments);
    EXPECT_NE(result.err.find(c.in_err), std::string::npos) << testing::PrintToString(c.arguments) << result.err;
    EXPECT_EQ(result.out, "") << testing::PrintToString(c.arguments);
  }
}

// The cells of a line, at every tab.
inline std::vector<std::string> tab_cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', at);
    cells.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return cells;
    at = tab + 1;
  }
}

// A tab-separated table: its header and its rows, each row a map from
// column to cell; a row of another width than the header fails the test.
struct TsvTable {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
};

inline TsvTable read_tsv(const std::string& text) {
  TsvTable table;
  std::size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    const std::vector<std::string> cells = tab_cells(line);
    if (first) {
      table.header = cells;
      first = false;
      continue;
    }
    EXPECT_EQ(cells.size(), table.header.size()) << line;
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < cells.size() && c < table.header.size(); ++c) row[table.header[c]] = cells[c];
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace testsupport
