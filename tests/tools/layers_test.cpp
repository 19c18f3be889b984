// The layers of the companion, read from the #include lines of every file
// under tools/: a file includes only from its own folder and from folders
// of lower layers, no includes form a loop, and the library beneath the
// command line neither parses options nor writes to the console or ends
// the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_harness.h"

namespace {

namespace fs = std::filesystem;

// Each folder of tools/ and its layer: a file may include from a folder of a
// lower layer, and from its own.
const std::map<std::string, int> layers = {
    {"text", 0},                             // numbers and input text for people and scripts
    {"run", 1},     {"random", 1},           // the run read as the program reads it; the generator
    {"check", 2},   {"svg", 2},              // what the program will do; the pictures' parts
    {"output", 2},  {"shard", 2},            // output files, PNG and PDF; runs split in parts
    {"explain", 3}, {"permute", 3}, {"plot", 3},  // the cores of the verbs
    {"relate", 4},  {"bootstrap", 4},        // the statistics beside the distance
    {"report", 5},                           // the whole comparison on one page
    {"cli", 6},                              // the verbs and their options
};

struct SourceFile {
  std::string name;  // relative to tools/: "run/names.h"
  std::string text;
  std::vector<std::string> includes;  // every quoted include, as written
};

std::string folder_of(const std::string& name) {
  const std::size_t slash = name.find('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::vector<SourceFile> sources_under(const std::string& root) {
  std::vector<SourceFile> files;
  const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    SourceFile file;
    file.name = fs::relative(entry.path(), root).generic_string();
    file.text = testsupport::read_whole_file(entry.path().string());
    std::istringstream lines(file.text);
    std::smatch match;
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_search(line, match, include_line)) file.includes.push_back(match[1]);
    }
    files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
  return files;
}

const std::vector<SourceFile>& tools_sources() {
  static const std::vector<SourceFile> files = sources_under(testsupport::source_dir() + "/tools");
  return files;
}

TEST(Layers, EveryIncludeComesFromItsOwnFolderOrALowerLayer) {
  const std::vector<SourceFile>& files = tools_sources();
  ASSERT_FALSE(files.empty()) << "no sources under tools/";
  std::set<std::string> names;
  for (const SourceFile& file : files) names.insert(file.name);
  for (const SourceFile& file : files) {
    const auto own = layers.find(folder_of(file.name));
    ASSERT_NE(own, layers.end()) << file.name << " is in no folder of a known layer";
    for (const std::string& include : file.includes) {
      ASSERT_TRUE(include.rfind("tools/", 0) == 0 || include.rfind("analysis/", 0) == 0 ||
                  include.rfind("textio/", 0) == 0)
          << file.name << " includes \"" << include << "\", not by its path from the top";
      if (include.rfind("tools/", 0) != 0) continue;
      const std::string target = include.substr(6);
      EXPECT_TRUE(names.count(target) != 0) << file.name << " includes a missing " << include;
      const auto layer = layers.find(folder_of(target));
      ASSERT_NE(layer, layers.end()) << file.name << " includes " << include;
      EXPECT_TRUE(layer->first == own->first || layer->second < own->second)
          << file.name << " (layer " << own->second << ") includes " << include << " (layer "
          << layer->second << "): the include runs back up";
    }
  }
}

TEST(Layers, NoIncludesFormALoop) {
  std::map<std::string, std::vector<std::string>> edges;
  for (const SourceFile& file : tools_sources()) {
    for (const std::string& include : file.includes) {
      if (include.rfind("tools/", 0) == 0) edges[file.name].push_back(include.substr(6));
    }
  }
  // Depth first: a file met again while its own includes are being followed
  // closes a loop.
  enum class State { unseen, open, done };
  std::map<std::string, State> state;
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    state[name] = State::open;
    path.push_back(name);
    for (const std::string& next : edges[name]) {
      if (state[next] == State::open) {
        std::string loop;
        for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at) {
          loop += *at + " -> ";
        }
        ADD_FAILURE() << "the includes form a loop: " << loop << next;
      } else if (state[next] == State::unseen) {
        visit(next);
      }
    }
    path.pop_back();
    state[name] = State::done;
  };
  for (const SourceFile& file : tools_sources()) {
    if (state[file.name] == State::unseen) visit(file.name);
  }
}

// What the R and Python packages compile must run inside their process: the
// library parses no options, reads no environment, writes nothing to the
// console and never ends the process. Only the command line does.
TEST(Layers, TheLibraryLeavesTheConsoleAndTheProcessToTheCommandLine) {
  const char* const refused[] = {"<CLI/",     "<iostream>",  "std::cout", "std::cerr",
                                 "std::clog", "getenv",      "exit(",     "abort(",
                                 "printf(",   "report_error"};
  std::size_t library_files = 0;
  for (const SourceFile& file : tools_sources()) {
    if (folder_of(file.name) == "cli") continue;
    ++library_files;
    for (const char* word : refused) {
      EXPECT_EQ(file.text.find(word), std::string::npos) << file.name << " uses " << word;
    }
  }
  EXPECT_NE(library_files, 0u);
}

// The program's own layers beneath the companion: neither the text layer nor
// the analysis, nor the program's main, includes anything of the companion.
TEST(Layers, TheProgramIncludesNothingOfTheCompanion) {
  for (const char* folder : {"textio", "analysis", "app"}) {
    for (const SourceFile& file : sources_under(testsupport::source_dir() + "/" + folder)) {
      for (const std::string& include : file.includes) {
        EXPECT_NE(include.rfind("tools/", 0), 0u) << folder << "/" << file.name << " includes "
                                                   << include;
      }
      if (std::string(folder) == "textio") {
        for (const std::string& include : file.includes) {
          EXPECT_NE(include.rfind("analysis/", 0), 0u)
              << "textio/" << file.name << " includes " << include;
        }
      }
    }
  }
}

}  // namespace
