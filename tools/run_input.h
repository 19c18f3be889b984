#pragma once
// The run a verb works on, read the way the program reads it: the answers
// with the program's dialogue reader, the data file with its free-format
// reader, the pair weights and distances with its own analysis code, so
// that whatever a verb shows agrees with the program's report bit for bit.
//
// Numbers "as the report prints them" come from textio::format_real32; the
// normalizing constant from analysis::normalizing_constant, a normalized row
// from analysis::normalize_distance_row. compute_distances(pair_weights,
// distances, pair_count) gives the raw distances; load_run calls it after
// compute_pair_weights.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "analysis/ordination_data.h"
#include "analysis/run_parameters.h"

namespace tools {

// An input a verb cannot use. what() is the whole message, in the form
// "FILE:LINE:COLUMN: error: text" (or "FILE: error: text" where no place
// fits). A verb prints it on standard error and exits with status 2.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The names file: tab-separated, header line "kind<TAB>index<TAB>name", kind
// one of ordination, object, variable, index from 1. Whatever has no name is
// shown by its number: "ordination 3", "object 12", "variable 4".
class Names {
 public:
  enum class Kind { ordination, object, variable };

  std::string ordination(std::int32_t i) const;
  std::string object(std::int32_t j) const;
  std::string variable(std::int32_t m) const;
  // The number, and the name after it where there is one:
  // "variable 30 (Achimill)", "object 12".
  std::string labelled(Kind kind, std::int32_t index) const;
  // The name given, or nullptr.
  const std::string* find(Kind kind, std::int32_t index) const;
  // The highest index named of a kind; 0 when none is.
  std::int32_t highest(Kind kind) const;
  void set(Kind kind, std::int32_t index, std::string name);

 private:
  std::map<std::int32_t, std::string> names_[3];
};
Names read_names(const std::string& path);  // throws InputError

// A run as the program makes it: the answers read with the program's own
// reader ("-" reads them from standard input), every point of the data file
// read with the program's own reader, the pair weights computed by
// analysis::compute_pair_weights and the raw distances (both triangles,
// diagonal 0) by analysis::compute_distances.
struct LoadedRun {
  analysis::RunParameters parameters;
  analysis::DerivedCounts counts;
  std::string data_file_name;  // the 25 characters the program keeps (blank-padded)
  analysis::Arrays arrays;     // owned; released by the destructor
  Names names;

  LoadedRun() = default;
  ~LoadedRun();
  LoadedRun(LoadedRun&& other) noexcept;
  LoadedRun& operator=(LoadedRun&& other) noexcept;
  LoadedRun(const LoadedRun&) = delete;
  LoadedRun& operator=(const LoadedRun&) = delete;
};

// Throws InputError where the program would stop with an error (the message
// names the place and the program's error number and text, and suggests
// `biplot-tools check`). Data left unread after the last point, NaN or
// infinite values: not an error here; a one-line warning on standard error
// suggesting `biplot-tools check`.
LoadedRun load_run(const std::string& answers_path, const std::optional<std::string>& names_path);

}  // namespace tools
