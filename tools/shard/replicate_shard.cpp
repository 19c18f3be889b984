/*
 * Turns the text K/N into a checked part number and number of parts, and back. parse_shard cuts at
 * the first slash and reads both halves with decimal_count, so in "1/2/3" the second half "2/3"
 * fails on its slash.
 */
#include "tools/shard/replicate_shard.h"

namespace tools {

namespace {

std::optional<Shard> refuse(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> decimal_count(std::string_view text, std::int64_t most) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Tested after each digit, so value is at most `most` before the next multiplication: below
    // 2^59, ten times it plus 9 still fits 63 bits.
    if (value > most) return std::nullopt;
  }
  return value;
}

std::optional<Shard> parse_shard(std::string_view text, std::string* error) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    return refuse(error, "a part is given as K/N, the part number K from 0 to N - 1 and the number of parts N");
  }
  const std::optional<std::int64_t> k = decimal_count(text.substr(0, slash), shard_count_max);
  const std::optional<std::int64_t> n = decimal_count(text.substr(slash + 1), shard_count_max);
  if (!k || !n) {
    return refuse(error, "K and N of K/N are whole numbers from 0 to 2^40, in decimal digits");
  }
  if (*n < 1) return refuse(error, "a run is split into at least 1 part, not 0");
  // The last part of four is 3/4; 4/4 is refused here.
  if (*k >= *n) {
    return refuse(error, "the part number " + std::to_string(*k) + " must be below the number of parts " +
                             std::to_string(*n) + " (parts are numbered from 0 to " +
                             std::to_string(*n - 1) + ")");
  }
  return Shard{*k, *n};
}

std::string shard_text(Shard shard) {
  return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

}  // namespace tools
