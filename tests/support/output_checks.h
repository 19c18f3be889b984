#pragma once
// What the tests of output files look at: the names in a folder (a
// temporary file left behind shows), what a command prints, and a field of
// what pdfinfo says of a PDF.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The names in the folder, sorted.
inline std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What a shell command prints, or empty when it cannot run or fails.
inline std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (::pclose(pipe) != 0) return {};
  }
  return out;
}

// The value of a "Name:   value" line of pdfinfo's output.
inline std::string pdf_field(const std::string& info, const std::string& name) {
  const std::size_t at = ("\n" + info).find("\n" + name + ":");
  if (at == std::string::npos) return {};
  const std::size_t value = info.find_first_not_of(' ', at + name.size() + 1);
  return info.substr(value, info.find('\n', value) - value);
}

}  // namespace testsupport
