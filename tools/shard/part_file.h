#pragma once
// The part files of a run split over machines, and their merge.
//
// A verb run with `--shard K/N` computes only its part's replicates and
// writes them, with everything its table needs, as a part file; merge reads
// the N parts alone, checks that they belong together and are all there,
// and gives back every replicate in order, so that the verb's own table code
// makes the bytes of the unsplit run.
//
// The format, version 1: text, one record per line, each ended by LF (a CR
// before the LF is passed over), the fields separated by one space:
//
//   biplot-tools part 1
//   verb NAME                      the verb: lower-case letters and '-'
//   shard K/N                      the part
//   inputs HHHHHHHHHHHHHHHH        input_fingerprint of the run's files, 16 hex digits
//   replicates R                   replicates of the whole run (permutations, draws)
//   values V TYPE                  values per replicate; TYPE f32 or f64
//   setting NAME VALUE             zero or more: what the results depend on
//   context TEXT                   zero or more: the verb's own records (observed results, names)
//   replicate r X1 ... XV          one per replicate of the part, r ≡ K (mod N), in increasing order
//   end COUNT HHHHHHHHHHHHHHHH     the replicate lines, and the checksum of every line before it
//
// Setting names are lower-case letters, digits, '_' and '-'. A setting's
// value and a context's text may hold any bytes: a backslash, LF and CR are
// written as \\, \n and \r. A value X is the shortest decimal that reads back
// as the same bits of its type (std::to_chars), "inf" or "-inf", or a NaN
// as "nan:" and its bits in hexadecimal (8 digits for f32, 16 for f64), so
// that every value comes back exactly. The checksum is input_fingerprint of
// the lines before `end`, each with its LF, as one string: a part changed
// after it was written is refused.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/shard/replicate_shard.h"

namespace tools {

inline constexpr int part_format_version = 1;

// A part that cannot be read or merged. what() is the whole message:
// "FILE:LINE: error: text", or "error: text" where no part fits.
struct PartFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// FNV-1a (64 bits) over each text's length as 8 bytes, lowest first, then
// its bytes, the texts one after the other; the result passed through mix64.
// Not a cryptographic hash: it tells the inputs of one run from another's.
[[nodiscard]] std::uint64_t input_fingerprint(std::span<const std::string_view> texts);

enum class PartValueType { f32, f64 };

struct PartSetting {
  std::string name, value;
  friend bool operator==(const PartSetting&, const PartSetting&) = default;
};

struct PartFile {
  std::string verb;
  Shard shard;
  std::uint64_t inputs = 0;
  std::int64_t replicates = 0;          // of the whole run
  std::size_t values_per_replicate = 0;
  PartValueType type = PartValueType::f64;
  std::vector<PartSetting> settings;
  std::vector<std::string> context;
  // The part's replicates in increasing order, values_per_replicate each:
  // replicate shard_replicate(shard, n) at n * values_per_replicate. An f32
  // part's values are 32-bit values widened.
  std::vector<double> values;
};

// The file's text. std::invalid_argument where the part is not one the
// format can hold: a verb or setting name outside its characters, a count
// of values that does not fit the shard, an f32 value that is not a 32-bit
// one.
[[nodiscard]] std::string part_text(const PartFile& part);

// A part as read, with where it came from, for messages.
struct ParsedPart {
  PartFile part;
  std::string file;                          // its name, as messages give it
  std::vector<std::int64_t> setting_lines;   // the line of each setting
  std::vector<std::int64_t> context_lines;   // the line of each context record
};

// Reads a part. PartFileError "FILE:LINE: error: ..." at the first line that
// does not hold what the format says there, a file that ends before its
// `end` line, or a checksum that does not match.
[[nodiscard]] ParsedPart parse_part(std::string_view text, std::string file);

// The line of context record k; for a k past the records, the line where it
// would stand.
[[nodiscard]] std::int64_t context_line(const ParsedPart& part, std::size_t k);

// "FILE:LINE: error: message", for a verb that finds a context record it
// cannot use (line from context_line).
[[nodiscard]] PartFileError part_error(const ParsedPart& part, std::int64_t line, std::string_view message);

// The whole run from all its parts, given in any order: part 0 of 1 with
// every replicate, its file, settings and context those of the first part
// given. PartFileError naming the part where one is of another verb, other
// inputs, another number of replicates, values or parts, other settings or
// another context than the first part given, where a part is given twice,
// and where a part is missing.
[[nodiscard]] ParsedPart merge_parts(std::span<const ParsedPart> parts);

// The fields of a context record, split at every space (so that doubled
// spaces give empty fields, which no number reads).
[[nodiscard]] std::vector<std::string_view> record_fields(std::string_view record);

// One value as the format writes it, and back (nullopt for a text that is
// not one).
[[nodiscard]] std::string exact_text(double value);
[[nodiscard]] std::string exact_text(float value);
[[nodiscard]] std::optional<double> exact_double(std::string_view text);
[[nodiscard]] std::optional<float> exact_float(std::string_view text);

}  // namespace tools
