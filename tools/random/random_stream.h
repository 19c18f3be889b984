#pragma once
// The random numbers of biplot-tools: SplitMix64, unbiased bounded draws and
// Fisher-Yates shuffles, written out here so that the same seed gives the
// same numbers with every compiler and standard library.
//
// SplitMix64 (Steele, Lea and Flood, 2014): the state advances by the odd
// constant 0x9E3779B97F4A7C15 (2^64 / golden ratio) and each output is the
// state passed through mix64, a bijection of 64-bit words:
//   z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9
//   z = (z ^ (z >> 27)) * 0x94D049BB133111EB
//   z =  z ^ (z >> 31)
// All arithmetic is modulo 2^64.

#include <cstdint>
#include <span>

namespace tools {

[[nodiscard]] constexpr std::uint64_t mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

class SplitMix64 {
 public:
  static constexpr std::uint64_t increment = 0x9E3779B97F4A7C15ull;

  constexpr explicit SplitMix64(std::uint64_t state) : state_(state) {}

  // The next 64-bit output.
  constexpr std::uint64_t next() {
    state_ += increment;
    return mix64(state_);
  }

  // A whole number in [0, bound), every value equally likely, for 1 <= bound
  // <= 2^32: Lemire's multiply-and-shift of the output's upper 32 bits, where
  // the few products that would favour some values are drawn again (no
  // modulo bias). A bound of 1 takes no draw.
  constexpr std::uint32_t below(std::uint64_t bound) {
    if (bound <= 1) return 0;
    std::uint64_t product = (next() >> 32) * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
      // 2^32 mod bound: the products whose low half lies below it are the
      // surplus ones.
      const auto threshold = static_cast<std::uint32_t>((std::uint64_t{1} << 32) % bound);
      while (low < threshold) {
        product = (next() >> 32) * bound;
        low = static_cast<std::uint32_t>(product);
      }
    }
    return static_cast<std::uint32_t>(product >> 32);
  }

 private:
  std::uint64_t state_;
};

// The generator of one permutation, a function of the seed, the pair of
// ordinations (numbered from 0 in the order (1,2), (1,3), ..., (2,3), ...)
// and the permutation's number (from 1) alone:
//   state = mix64(mix64(mix64(seed) + pair) + permutation).
[[nodiscard]] constexpr SplitMix64 permutation_stream(std::uint64_t seed, std::uint64_t pair,
                                                      std::uint64_t permutation) {
  return SplitMix64(mix64(mix64(mix64(seed) + pair) + permutation));
}

// Fisher-Yates, from the last element down: element k changes places with
// element below(k + 1), for k = size - 1 down to 1. Every order of `values`
// is equally likely.
template <typename T>
constexpr void shuffle(std::span<T> values, SplitMix64& random) {
  for (std::size_t k = values.size(); k > 1; --k) {
    const std::size_t other = random.below(k);
    const T kept = values[k - 1];
    values[k - 1] = values[other];
    values[other] = kept;
  }
}

}  // namespace tools
