#pragma once
// The names file: who the ordinations, objects and variables are. It is
// tab-separated, with the header line "kind<TAB>index<TAB>name", kind one of
// ordination, object, variable, index from 1. Whatever has no name is shown
// by its number: "ordination 3", "object 12", "variable 4".

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace tools {

class Names {
 public:
  enum class Kind { ordination, object, variable };

  // The labels people and scripts are shown: the name, or the number where
  // there is none. A name is shown as shown_text shows it
  // (tools/text/shown_text.h): its control characters written out, bytes
  // that are not UTF-8 as U+FFFD.
  std::string ordination(std::int32_t i) const;
  std::string object(std::int32_t j) const;
  std::string variable(std::int32_t m) const;
  // The number, and the name after it where there is one:
  // "variable 30 (Achimill)", "object 12".
  std::string labelled(Kind kind, std::int32_t index) const;
  // The name given, byte for byte as the names file holds it, or nullptr.
  const std::string* find(Kind kind, std::int32_t index) const;
  // The highest index named of a kind; 0 when none is.
  std::int32_t highest(Kind kind) const;
  void set(Kind kind, std::int32_t index, std::string name);

 private:
  std::map<std::int32_t, std::string> names_[3];
};

// What a names file may hold: a names file on a device that never ends,
// or a file that is no names file, is refused at these bounds instead of
// filling the memory.
inline constexpr std::size_t names_line_bytes_max = 65536;  // a line, without its line end
inline constexpr std::uint64_t names_file_bytes_max = std::uint64_t{256} << 20;

// Reads the names file at `path`: a file, or a FIFO or pipe (--names
// <(...)), never a directory or a device. Throws InputError, naming the
// line, when it cannot be read, passes a bound, or is not in this form.
[[nodiscard]] Names read_names(const std::string& path);

}  // namespace tools
