// The random numbers of permute: SplitMix64's outputs, each permutation's
// own stream, unbiased bounded draws and the Fisher-Yates shuffle.
#include "tools/random/random_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace {

TEST(RandomStream, SplitMix64KnownOutputs) {
  // The first outputs of SplitMix64 from the state 0.
  tools::SplitMix64 random(0);
  EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(random.next(), 0x06C45D188009454Full);
  // Each permutation's stream is its own function of seed, pair and number.
  std::map<std::uint64_t, int> firsts;
  for (std::uint64_t seed : {0ull, 1ull})
    for (std::uint64_t pair : {0ull, 1ull, 2ull})
      for (std::uint64_t r : {1ull, 2ull, 3ull}) ++firsts[tools::permutation_stream(seed, pair, r).next()];
  EXPECT_EQ(firsts.size(), 18u);
  EXPECT_EQ(tools::permutation_stream(5, 3, 9).next(), tools::permutation_stream(5, 3, 9).next());
}

TEST(RandomStream, BoundedDrawsAreInRangeAndEven) {
  tools::SplitMix64 random(42);
  // A bound of 1 takes no draw.
  tools::SplitMix64 copy = random;
  EXPECT_EQ(random.below(1), 0u);
  EXPECT_EQ(random.next(), copy.next());
  // Bounds just past a power of two and near 2^32 reject many products.
  for (std::uint64_t bound : {2ull, 3ull, 7ull, (1ull << 31) + 1, (1ull << 32) - 1, 1ull << 32}) {
    for (int n = 0; n < 2000; ++n) ASSERT_LT(random.below(bound), bound) << bound;
  }
  // Six values, 60000 draws: each within 5% of its share.
  std::vector<int> counts(6);
  for (int n = 0; n < 60000; ++n) ++counts[random.below(6)];
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);
  // Bound 3 * 2^30: a multiply-and-shift without the second draws would give
  // one value in three twice the chance of the others, so that one class of
  // the values modulo 3 would come up half of the time.
  std::vector<int> classes(3);
  for (int n = 0; n < 30000; ++n) ++classes[random.below(3ull << 30) % 3];
  for (int c : classes) EXPECT_NEAR(c, 10000, 500);
}

TEST(RandomStream, FisherYatesGivesEveryOrderEvenly) {
  tools::SplitMix64 random(7);
  std::map<std::vector<int>, int> orders;
  for (int n = 0; n < 60000; ++n) {
    std::vector<int> v{0, 1, 2};
    tools::shuffle(std::span<int>(v), random);
    ++orders[v];
  }
  ASSERT_EQ(orders.size(), 6u);
  for (const auto& [order, count] : orders) EXPECT_NEAR(count, 10000, 500);
  // Empty and one-element spans are left alone.
  std::vector<int> one{5};
  tools::shuffle(std::span<int>(one), random);
  EXPECT_EQ(one, std::vector<int>{5});
}

}  // namespace
