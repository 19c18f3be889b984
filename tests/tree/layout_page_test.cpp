// The layout page, doc/layout.md, against the source tree: it names every
// source file the tree holds, and every path it names is there.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_harness.h"
#include "tree/source_tree.h"

namespace {

namespace fs = std::filesystem;

// What the page calls a source file: C and C++ sources and headers, R,
// Python and shell code, the build's own files, and all of the CI's.
bool is_source_file(const std::string& relative) {
  static const std::set<std::string> extensions = {".c", ".cc", ".cpp", ".h", ".hpp",
                                                   ".R", ".py", ".sh", ".cmake"};
  static const std::set<std::string> names = {"CMakeLists.txt", "Makefile", "DESCRIPTION", "NAMESPACE"};
  const fs::path path(relative);
  return relative.rfind(".ci/", 0) == 0 || names.count(path.filename().string()) != 0 ||
         extensions.count(path.extension().string()) != 0;
}

// The paths of the page's entries: lines "- `PATH`...", the first
// backquoted text of each.
std::vector<std::string> entries_of(const std::string& page) {
  std::vector<std::string> entries;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("- `", 0) != 0) continue;
    const std::size_t end = line.find('`', 3);
    if (end != std::string::npos) entries.push_back(line.substr(3, end - 3));
  }
  return entries;
}

TEST(LayoutPage, TheWalkFindsSourceFilesAndLeavesOutBuildFolders) {
  treetest::ScratchTree tree;
  ASSERT_FALSE(tree.top.empty());
  for (const char* file : {"CMakeLists.txt", "Makefile", ".ci/run", "a/x.cpp", "a/x.h", "a/notes.txt",
                           "a/picture.png", "r/pkg/DESCRIPTION", "r/pkg/NAMESPACE", "r/pkg/R/f.R",
                           "r/pkg/man/f.Rd", "python/p.py", "s/run.sh", "cmake/find.cmake",
                           "build/gen.cpp", "build-asan/gen.cpp", "elsewhere/CMakeCache.txt",
                           "elsewhere/gen.cpp", ".git/hooks/hook.sh", "deep/build/gen.h"}) {
    tree.put(file);
  }
  const std::vector<std::string> expected = {".ci/run", "CMakeLists.txt", "Makefile", "a/x.cpp", "a/x.h",
                                             "cmake/find.cmake", "python/p.py", "r/pkg/DESCRIPTION",
                                             "r/pkg/NAMESPACE", "r/pkg/R/f.R", "s/run.sh"};
  EXPECT_EQ(treetest::files_under(tree.top, is_source_file), expected);
}

TEST(LayoutPage, EntriesAreTheListLinesThatStartWithAPath) {
  const std::string page =
      "# Layout\n\nProse naming `not/an/entry.cpp` in passing.\n\n"
      "- `a/x.cpp`: what it does, with `code` in it.\n"
      "  `continued.cpp` on the next line.\n"
      "- `doc/`: a folder.\n"
      "* `other/list.cpp`: another list mark.\n"
      "-`no/blank.cpp`\n";
  EXPECT_EQ(entries_of(page), (std::vector<std::string>{"a/x.cpp", "doc/"}));
}

TEST(LayoutPage, NamesEverySourceFileOfTheTree) {
  const fs::path top = testsupport::source_dir();
  const std::vector<std::string> entries =
      entries_of(testsupport::read_whole_file((top / "doc/layout.md").string()));
  ASSERT_FALSE(entries.empty()) << "doc/layout.md names no file";
  const std::set<std::string> named(entries.begin(), entries.end());
  EXPECT_EQ(named.size(), entries.size()) << "doc/layout.md names a file twice";

  for (const std::string& file : treetest::files_under(top, is_source_file)) {
    EXPECT_EQ(named.count(file), 1u) << "doc/layout.md does not name the source file " << file;
  }
  for (const std::string& entry : entries) {
    EXPECT_TRUE(fs::exists(top / entry)) << "doc/layout.md names " << entry << ", which does not exist";
  }
}

}  // namespace
