#pragma once
// The files of the source tree as a fresh clone holds them: a walk that
// leaves out version control and build folders.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace treetest {

namespace fs = std::filesystem;

// A folder the build or version control made: `.git`, `build` and `build-*`
// (the Makefile's build folders), and any folder holding a CMakeCache.txt.
inline bool is_made_folder(const fs::path& dir) {
  const std::string name = dir.filename().string();
  if (name == ".git" || name == "build" || name.rfind("build-", 0) == 0) return true;
  std::error_code error;
  return fs::exists(dir / "CMakeCache.txt", error);
}

// Every regular file under `top` that `wanted` accepts, by its path from
// `top` with '/' between folders, in sorted order.
inline std::vector<std::string> files_under(const fs::path& top,
                                            const std::function<bool(const std::string&)>& wanted) {
  std::vector<std::string> found;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && !it->is_symlink() && is_made_folder(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    const std::string relative = it->path().lexically_relative(top).generic_string();
    if (wanted(relative)) found.push_back(relative);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A folder of its own under the temporary folder, removed with everything in
// it at the end of its scope.
struct ScratchTree {
  fs::path top;
  ScratchTree() {
    std::string name = (fs::temp_directory_path() / "tree-test-XXXXXX").string();
    if (mkdtemp(name.data()) != nullptr) top = name;
  }
  ~ScratchTree() {
    std::error_code error;
    if (!top.empty()) fs::remove_all(top, error);
  }
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;
  // Writes `text` to the file `relative`, making its folders.
  void put(const std::string& relative, const std::string& text = "x\n") const {
    fs::create_directories((top / relative).parent_path());
    std::ofstream(top / relative, std::ios::binary) << text;
  }
};

}  // namespace treetest
