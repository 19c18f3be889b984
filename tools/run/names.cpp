/*
 * Reads a names file into three maps, one for each kind, and makes labels from them. read_names
 * opens the file and refuses directories and devices, read_lines cuts the bytes into lines across
 * block borders, and take_line checks each line and stores its name. A failure throws at once, so
 * a caller gets a complete Names or none. Lookups return the stored bytes, while the labels pass
 * them through shown_text.
 */
#include "tools/run/names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
  // The value of Kind is the index into the array of maps, so a new kind needs a larger array and
  // a word in labelled().
  const auto& names = names_[static_cast<int>(kind)];
  const auto it = names.find(index);
  return it != names.end() ? &it->second : nullptr;
}

std::int32_t Names::highest(Kind kind) const {
  const auto& names = names_[static_cast<int>(kind)];
  // The map is sorted by index, so its last key is the highest.
  return names.empty() ? 0 : names.rbegin()->first;
}

void Names::set(Kind kind, std::int32_t index, std::string name) {
  // An earlier name of the same index is replaced; take_line looks for one before it calls this.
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
  // In the order of Kind, whose value picks the word.
  static const char* const kinds[] = {"ordination", "object", "variable"};
  std::string label = numbered(kinds[static_cast<int>(kind)], index);
  if (const std::string* name = find(kind, index)) label += " (" + shown_text(*name) + ")";
  return label;
}

namespace {

// One line of the names file (its line end dropped) into `names`; the header
// on line 1.
void take_line(const std::string& path, std::string& line, std::int64_t number, Names& names) {
  // Only the line feed was cut off before, so a CR LF file still has its CR here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (number == 1) {
    if (line != "kind\tindex\tname") {
      throw input_error(path, "the first line must be the header kind<TAB>index<TAB>name", {1, 1});
    }
    return;
  }
  // An empty line is skipped, yet the caller has counted it, so later messages give the right
  // line.
  if (line.empty()) return;
  const std::size_t tab1 = line.find('\t');
  // A missing first tab is passed on as npos, so that one test covers both tabs.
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
  // In "object<TAB>12<TAB>Oslo" the tabs are at 6 and 9, so the index is the 2 characters from 7.
  const std::string index_text = line.substr(tab1 + 1, tab2 - tab1 - 1);
  char* end = nullptr;
  // strtol sets errno when the number overflows but does not clear it on success, so an older
  // error would be mistaken for one here.
  errno = 0;
  const long index = std::strtol(index_text.c_str(), &end, 10);
  // The upper bound is the largest int32_t, because long may be wider and the cast below would
  // change the value.
  if (index_text.empty() || *end != '\0' || errno != 0 || index < 1 || index > 2147483647) {
    throw input_error(path, "index '" + index_text + "' is not a whole number from 1",
                      {number, static_cast<std::int64_t>(tab1) + 2});
  }
  const auto i = static_cast<std::int32_t>(index);
  if (names.find(kind, i) != nullptr) {
    throw input_error(path, kind_text + " " + index_text + " is named twice", {number, 1});
  }
  // The name is all that follows the second tab: it may be empty or hold more tabs.
  names.set(kind, i, line.substr(tab2 + 1));
}

// A descriptor closed when the reading leaves, by its end or by a throw.
struct NamesFile {
  int fd;
  ~NamesFile() {
    if (fd >= 0) ::close(fd);
  }
};

Names read_lines(const std::string& path, int fd) {
  Names names;
  std::string line;
  std::int64_t number = 0;
  std::uint64_t total = 0;
  bool in_line = false;  // bytes of a line not yet taken
  char block[8192];
  for (;;) {
    ssize_t n;
    do {
      n = ::read(fd, block, sizeof block);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      throw input_error(path, std::string("cannot read the names file: ") + std::strerror(errno));
    }
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    // The bytes are counted as they arrive, since a pipe has no size to check beforehand.
    if (total > names_file_bytes_max) {
      throw input_error(path, "the names file is larger than " +
                                  std::to_string(names_file_bytes_max >> 20) +
                                  " MiB, the most biplot-tools reads of one");
    }
    for (const char* at = block; at < block + n;) {
      const char* end = static_cast<const char*>(std::memchr(at, '\n', block + n - at));
      const char* stop = end != nullptr ? end : block + n;
      // Checked before the append, so `line` never grows past the bound, even when it spans many
      // blocks. A carriage return at its end counts too.
      if (line.size() + static_cast<std::size_t>(stop - at) > names_line_bytes_max) {
        throw input_error(path, "line " + std::to_string(number + 1) + " is longer than " +
                                    std::to_string(names_line_bytes_max) +
                                    " bytes, the most a line of a names file holds",
                          {number + 1, 1});
      }
      line.append(at, stop);
      in_line = true;
      // The rest of the line comes with the next block; `line` keeps this part until then.
      if (end == nullptr) break;
      take_line(path, line, ++number, names);
      line.clear();
      in_line = false;
      at = end + 1;
    }
  }
  if (in_line) take_line(path, line, ++number, names);  // a last line without its line end
  if (number == 0) {
    throw input_error(path, "the names file is empty: it needs its header line", {1, 1});
  }
  return names;
}

}  // namespace

Names read_names(const std::string& path) {
  // The descriptor is closed on every way out, including the throws below.
  const NamesFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    throw input_error(path, std::string("cannot read the names file: ") + std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    throw input_error(path, std::string("cannot read the names file: ") + std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) {
    throw input_error(path, "cannot read the names file: it is a directory");
  }
  // Tested on the open descriptor, so it is the file that will be read. A FIFO passes both tests.
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
    throw input_error(path, "cannot read the names file: it is a device, not a file");
  }
  return within_memory(path, "to read the names file", [&] { return read_lines(path, file.fd); });
}

}  // namespace tools
