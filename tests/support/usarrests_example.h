#pragma once
// The USArrests example for the end-to-end tests of the verbs: a folder
// holding it, the tool and the program run in it, and the report's
// matrices and lines as they are printed.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/in_process.h"
#include "support/records.h"
#include "support/run_harness.h"

namespace testsupport {

inline std::string example_file(const std::string& name) {
  return testsupport::read_whole_file(testsupport::source_dir() + "/examples/usarrests/" + name);
}

// A folder holding the USArrests example, and the runs made in it.
struct Example {
  TempDir dir;
  Example() {
    for (const char* name : {"usarrests.dat", "answers0.txt", "answers1.txt", "names.tsv"}) {
      dir.write_file(name, example_file(name));
    }
  }
  RunResult tool(std::vector<std::string> arguments) const {
    testsupport::RunSetup setup;
    setup.program = BIPLOT_TOOLS_PATH;
    setup.arguments = std::move(arguments);
    setup.working_dir = dir.path();
    return testsupport::run_program(setup);
  }
  RunResult program(const std::string& answers) const {
    testsupport::RunSetup setup;
    setup.program = BIPLOT_COMPARE_PATH;
    setup.input = dir.read_file(answers);
    setup.working_dir = dir.path();
    return testsupport::run_program(setup);
  }
};

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.push_back(line);
  }
  return result;
}

// The report's two matrices: raw[i][l] and normalized[i][l] as printed.
struct Report {
  std::vector<std::vector<std::string>> raw, normalized;
};

inline Report read_report(const std::string& out, int n) {
  Report report;
  const auto all = lines(out);
  for (std::size_t k = 0; k < all.size(); ++k) {
    const bool raw = all[k].find("EUCLIDEAN DISTANCES BETWEEN") != std::string::npos &&
                     all[k].find("NORMALIZED") == std::string::npos;
    const bool normal = all[k].find("NORMALIZED EUCLIDEAN") != std::string::npos;
    if (!raw && !normal) continue;
    for (int i = 0; i < n; ++i) {
      auto row = words(all[k + 2 + static_cast<std::size_t>(i)]);
      row.erase(row.begin());
      (raw ? report.raw : report.normalized).push_back(row);
    }
  }
  return report;
}

inline std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// A run of three ordinations in which the second has an object at the
// origin: its weights are NaN, and so is its distance to every other.
inline const char* const nan_data =
    "1 0\n0 2\n3 4\n1 1\n"
    "0 0\n2 0\n0 1\n-1 2\n"
    "1 1\n2 1\n0 1\n-1 3\n";
inline const char* const nan_answers = "nan.dat\n2\n3\n2\n2\n0\n";

}  // namespace testsupport
