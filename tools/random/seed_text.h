#pragma once
// Seeds as people give them: a whole number from 0 to 2^64 - 1 in decimal
// digits, the rule the R and Python packages apply too.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tools {

// What every front end says of a seed it refuses.
inline constexpr std::string_view seed_rule =
    "the seed is a whole number from 0 to 18446744073709551615";

// The seed `text` spells: decimal digits only (leading zeros allowed, no
// sign, blank, point, exponent or other base), at most 2^64 - 1. Empty for
// anything else, 18446744073709551616 and -1 among them.
[[nodiscard]] std::optional<std::uint64_t> seed_from_text(std::string_view text);

}  // namespace tools
