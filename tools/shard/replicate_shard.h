#pragma once
// Which replicates a run computes: all of them, or those of one part of a
// run split over several machines (`--shard K/N`).
//
// Replicates (permutations, bootstrap replicates) are numbered from 1 to the
// run's total. Part K of N, K from 0 to N - 1, takes the replicates whose
// number r satisfies r ≡ K (mod N): part 0 takes N, 2N, 3N, ...; part K > 0
// takes K, K + N, K + 2N, .... Every replicate's random stream is a function
// of the seed and its number alone, so a part computes exactly the values
// the whole run computes for its replicates, and the N parts together hold
// every replicate once. The whole run is part 0 of 1.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tools {

struct Shard {
  std::int64_t index = 0;  // K
  std::int64_t count = 1;  // N
  friend bool operator==(const Shard&, const Shard&) = default;
};

// The most parts a run may be split into.
inline constexpr std::int64_t shard_count_max = std::int64_t{1} << 40;

// A whole number written in decimal digits alone (no sign, no space), at
// most `most` (which is below 2^59); nullopt for any other text. The counts
// of parts and replicates are read so.
[[nodiscard]] std::optional<std::int64_t> decimal_count(std::string_view text, std::int64_t most);

// "K/N": two whole numbers in decimal digits alone, 0 <= K < N <= 2^40.
// Otherwise nullopt, and `error` (when given) says what is wrong, as in
// "the part number 3 must be below the number of parts 2".
[[nodiscard]] std::optional<Shard> parse_shard(std::string_view text, std::string* error = nullptr);

// "K/N".
[[nodiscard]] std::string shard_text(Shard shard);

// The first replicate of the part: N for part 0, K otherwise.
[[nodiscard]] constexpr std::int64_t first_shard_replicate(Shard shard) {
  return shard.index == 0 ? shard.count : shard.index;
}

// The n-th replicate of the part, n from 0.
[[nodiscard]] constexpr std::int64_t shard_replicate(Shard shard, std::int64_t n) {
  return first_shard_replicate(shard) + n * shard.count;
}

// How many of the replicates 1 to `total` the part takes.
[[nodiscard]] constexpr std::int64_t shard_size(std::int64_t total, Shard shard) {
  const std::int64_t first = first_shard_replicate(shard);
  return total < first ? 0 : (total - first) / shard.count + 1;
}

}  // namespace tools
