#include "tools/run/names.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tools/run/diagnostics.h"
#include "tools/text/shown_text.h"

namespace tools {

namespace {

std::string numbered(const char* kind, std::int32_t index) {
  return std::string(kind) + " " + std::to_string(index);
}

// The name of `index`, shown, or the number where there is none.
std::string label(const Names& names, Names::Kind kind, const char* word, std::int32_t index) {
  const std::string* name = names.find(kind, index);
  return name != nullptr ? shown_text(*name) : numbered(word, index);
}

}  // namespace

const std::string* Names::find(Kind kind, std::int32_t index) const {
  const auto& names = names_[static_cast<int>(kind)];
  const auto it = names.find(index);
  return it != names.end() ? &it->second : nullptr;
}

std::int32_t Names::highest(Kind kind) const {
  const auto& names = names_[static_cast<int>(kind)];
  return names.empty() ? 0 : names.rbegin()->first;
}

void Names::set(Kind kind, std::int32_t index, std::string name) {
  names_[static_cast<int>(kind)][index] = std::move(name);
}

std::string Names::ordination(std::int32_t i) const {
  return label(*this, Kind::ordination, "ordination", i);
}

std::string Names::object(std::int32_t j) const { return label(*this, Kind::object, "object", j); }

std::string Names::variable(std::int32_t m) const {
  return label(*this, Kind::variable, "variable", m);
}

std::string Names::labelled(Kind kind, std::int32_t index) const {
  static const char* const kinds[] = {"ordination", "object", "variable"};
  std::string label = numbered(kinds[static_cast<int>(kind)], index);
  if (const std::string* name = find(kind, index)) label += " (" + shown_text(*name) + ")";
  return label;
}

Names read_names(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw input_error(path, std::string("cannot read the names file: ") + std::strerror(errno));
  }
  Names names;
  std::string line;
  std::int64_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      if (line != "kind\tindex\tname") {
        throw input_error(path, "the first line must be the header kind<TAB>index<TAB>name", {1, 1});
      }
      continue;
    }
    if (line.empty()) continue;
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) {
      throw input_error(path, "expected kind<TAB>index<TAB>name", {number, 1});
    }
    const std::string kind_text = line.substr(0, tab1);
    Names::Kind kind;
    if (kind_text == "ordination") {
      kind = Names::Kind::ordination;
    } else if (kind_text == "object") {
      kind = Names::Kind::object;
    } else if (kind_text == "variable") {
      kind = Names::Kind::variable;
    } else {
      throw input_error(path, "kind '" + kind_text + "' is none of ordination, object, variable",
                        {number, 1});
    }
    const std::string index_text = line.substr(tab1 + 1, tab2 - tab1 - 1);
    char* end = nullptr;
    errno = 0;
    const long index = std::strtol(index_text.c_str(), &end, 10);
    if (index_text.empty() || *end != '\0' || errno != 0 || index < 1 || index > 2147483647) {
      throw input_error(path, "index '" + index_text + "' is not a whole number from 1",
                        {number, static_cast<std::int64_t>(tab1) + 2});
    }
    const auto i = static_cast<std::int32_t>(index);
    if (names.find(kind, i) != nullptr) {
      throw input_error(path, kind_text + " " + index_text + " is named twice", {number, 1});
    }
    names.set(kind, i, line.substr(tab2 + 1));
  }
  if (number == 0) {
    throw input_error(path, "the names file is empty: it needs its header line", {1, 1});
  }
  return names;
}

}  // namespace tools
