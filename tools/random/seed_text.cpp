#include "tools/random/seed_text.h"

namespace tools {

std::optional<std::uint64_t> seed_from_text(std::string_view text) {
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t most = UINT64_MAX;
  std::uint64_t seed = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (seed > (most - digit) / 10) return std::nullopt;
    seed = seed * 10 + digit;
  }
  return seed;
}

}  // namespace tools
