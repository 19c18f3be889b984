// The arrays' shapes and the counts that may be used.

#include "analysis/ordination_data.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace {

TEST(OrdinationData, DerivedCountsWrapIn32Bits) {
  EXPECT_EQ(analysis::derive_counts({2, 2, 2, 2, 0}).point_count, 4);
  EXPECT_EQ(analysis::derive_counts({2, 2, 2, 2, 0}).pair_count, 4);
  EXPECT_EQ(analysis::derive_counts({1, 1, -2, -3, 0}).pair_count, 6);
  EXPECT_EQ(analysis::derive_counts({1, 1, 2147483647, 1, 0}).point_count, -2147483647 - 1);
  EXPECT_EQ(analysis::derive_counts({1, 1, 65536, 65536, 0}).pair_count, 0);
}

TEST(OrdinationData, ElementCountsAreProductsOfClampedExtents) {
  const analysis::RunParameters p{3, 2, 4, 5, 0};
  const auto sizes = analysis::array_sizes(p, analysis::derive_counts(p));
  EXPECT_EQ(sizes.coordinates, 2 * 9 * 3);
  EXPECT_EQ(sizes.pair_weights, 2 * 20);
  EXPECT_EQ(sizes.squared_lengths, 9);
  EXPECT_EQ(sizes.distances, 4);

  const analysis::RunParameters negative{-3, 2, 4, 5, 0};
  EXPECT_EQ(analysis::array_sizes(negative, analysis::derive_counts(negative)).coordinates, 0);
  const analysis::RunParameters no_ordinations{3, 0, 4, 5, 0};
  const auto empty = analysis::array_sizes(no_ordinations, analysis::derive_counts(no_ordinations));
  EXPECT_EQ(empty.coordinates, 0);
  EXPECT_EQ(empty.pair_weights, 0);
  EXPECT_EQ(empty.squared_lengths, 9);
  EXPECT_EQ(empty.distances, 0);
}

TEST(OrdinationData, CountsThatDoNotFitAreRefused) {
  const struct {
    const char* label;
    analysis::RunParameters parameters;
    bool fits;
  } cases[] = {
      {"the example", {2, 2, 2, 2, 0}, true},
      {"negative everything", {-1, -1, -1, -1, 0}, true},
      {"point count wraps", {1, 1, 2147483647, 1, 0}, false},
      {"pair count wraps", {1, 1, 65536, 65536, 0}, false},
      {"negative pair count overflows", {1, 1, -65536, -65536, 0}, false},
      {"coordinates too many bytes", {1000, 1000, 300, 300, 0}, false},
      {"pair weights just fit", {0, 1, 2, 268435455, 0}, true},
      {"pair weights one too many", {0, 1, 2, 268435456, 0}, false},
      {"distances too many bytes", {1, 30000, 0, 0, 0}, false},
      {"coordinates empty, distances too large", {0, 30000, 1, 1, 0}, false},
      {"huge dimensions without points", {2147483647, 5, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(analysis::counts_fit(c.parameters), c.fits);
  }
}

TEST(OrdinationData, FirstIndexVariesFastest) {
  float block[2 * 3 * 4] = {};
  const analysis::CoordinateArray c{block, 2, 3, 4};
  c(2, 1, 1) = 1;
  c(1, 2, 1) = 2;
  c(1, 1, 2) = 3;
  c(2, 3, 4) = 4;
  EXPECT_EQ(block[1], 1);
  EXPECT_EQ(block[2], 2);
  EXPECT_EQ(block[6], 3);
  EXPECT_EQ(block[23], 4);
  float weights[2 * 5] = {};
  const analysis::PairWeightMatrix w{weights, 2, 5};
  w(2, 3) = 7;
  EXPECT_EQ(weights[5], 7);
}


// Every element of an array of `count`, read and then overwritten.
bool zero_filled_then_dirtied(float* data, std::int64_t count) {
  bool zero = true;
  for (std::int64_t n = 0; n < count; ++n) {
    zero = zero && data[n] == 0.0f;
    data[n] = 1.5f;
  }
  return zero;
}

// Arrays small and large (the weights of the last shape take 4 MiB and a
// bit more, past whole huge pages), several sets alive at once, more sets
// than are ever mapped together, each made, dirtied and given back: every
// array comes zero-filled, including storage given back before.
TEST(OrdinationData, ArraysComeZeroFilledAndGoBack) {
  const analysis::RunParameters shapes[] = {
      {2, 2, 2, 2, 0}, {5, 20, 100, 50, 0}, {3, 7, 1000, 151, 1}, {1, 1, 0, 3, 0}};
  for (int round = 0; round < 3; ++round) {
    std::vector<analysis::Arrays> alive;
    for (int copy = 0; copy < 10; ++copy) {
      for (const analysis::RunParameters& p : shapes) {
        const analysis::DerivedCounts c = analysis::derive_counts(p);
        const analysis::ArraySizes sizes = analysis::array_sizes(p, c);
        analysis::Arrays a = analysis::allocate_arrays(p, c);
        EXPECT_TRUE(zero_filled_then_dirtied(a.coordinates.data, sizes.coordinates));
        EXPECT_TRUE(zero_filled_then_dirtied(a.pair_weights.data, sizes.pair_weights));
        EXPECT_TRUE(zero_filled_then_dirtied(a.squared_lengths.data, sizes.squared_lengths));
        EXPECT_TRUE(zero_filled_then_dirtied(a.distances.data, sizes.distances));
        EXPECT_EQ(a.pair_weights.data == nullptr, sizes.pair_weights == 0);
        alive.push_back(a);
      }
    }
    for (analysis::Arrays& a : alive) {
      analysis::release_arrays(a);
      EXPECT_EQ(a.pair_weights.data, nullptr);
    }
  }
}

// Where storage cannot be had, the arrays come back empty and nothing is
// held: a front end that cannot have one run's arrays can still make
// another's. In a child process with its address space capped, since only
// the cap makes a large request fail.
TEST(OrdinationData, ArraysThatCannotBeHadHoldNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the cap allows";
#else
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit cap{std::size_t{1} << 30, std::size_t{1} << 30};
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(3);
    // 704 MB of coordinates, which are had, then 480 MB of weights, which
    // are not.
    const analysis::RunParameters large{8000, 1, 10000, 12000, 0};
    analysis::Arrays a;
    a.distances.data = reinterpret_cast<float*>(&a);  // overwritten either way
    if (analysis::try_allocate_arrays(large, analysis::derive_counts(large), a)) _exit(4);
    if (a.coordinates.data != nullptr || a.pair_weights.data != nullptr ||
        a.squared_lengths.data != nullptr || a.distances.data != nullptr) {
      _exit(5);
    }
    // The coordinates had before the failure have gone back: a run of
    // 600 MB still fits.
    const analysis::RunParameters near{2, 1, 15000, 10000, 0};  // 600 MB of weights
    for (int round = 0; round < 3; ++round) {
      if (!analysis::try_allocate_arrays(near, analysis::derive_counts(near), a)) _exit(6);
      analysis::release_arrays(a);
      if (analysis::try_allocate_arrays(large, analysis::derive_counts(large), a)) _exit(7);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
