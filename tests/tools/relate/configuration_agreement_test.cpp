// Procrustes and RV of two configurations: configurations that differ by a
// similarity agree perfectly, a case worked by hand, the statistic of
// relabelled points against the relabelled configuration bit for bit, and
// configurations without statistics.

#include <gtest/gtest.h>

#if defined(BIPLOT_HAVE_EIGEN)

#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "tools/random/random_stream.h"
#include "tools/relate/configuration_agreement.h"

namespace {

using tools::Agreement;
using tools::Configuration;
using tools::ConfigurationFault;

// Coordinates come point by point, and the number of points follows from their count: 8 values in
// 2 dimensions make 4 points. The dimensions must not be 0, which would divide by zero; a
// configuration without dimensions is built directly instead.
Configuration configuration(std::int32_t dimensions, std::vector<double> values) {
  // A braced list is evaluated from left to right, so the size is read before the vector is moved
  // from.
  return {static_cast<std::int32_t>(values.size()) / dimensions, dimensions, std::move(values)};
}

// Points with coordinates in [-1, 1), from a seed.
Configuration random_configuration(std::int32_t points, std::int32_t dimensions, std::uint64_t seed) {
  tools::SplitMix64 random(seed);
  Configuration c{points, dimensions, {}};
  for (std::int32_t n = 0; n < points * dimensions; ++n) {
    // The shift keeps the top 53 bits, as many as a double holds exactly. Times 2^-52 they lie in
    // [0, 2), and less 1 in [-1, 1): the largest draw gives 1 - 2^-52.
    c.values.push_back(static_cast<double>(random.next() >> 11) * 0x1p-52 - 1.0);
  }
  return c;
}

// y = scale · x · R + shift, R orthogonal, for a 2 × 2 or 3 × 3 R given row
// by row.
Configuration transformed(const Configuration& x, const std::vector<double>& rotation, double scale,
                          const std::vector<double>& shift) {
  // The copy supplies the shape; each value is then overwritten from x, never from y, so no
  // coordinate is computed from one already transformed.
  Configuration y = x;
  const std::int32_t d = x.dimensions;
  for (std::int32_t j = 0; j < x.points; ++j) {
    for (std::int32_t l = 0; l < d; ++l) {
      double v = 0.0;
      // A point is a row multiplied from the left, so coordinate l takes column l of R. With {c,
      // s, -s, c} the point (1, 0) goes to (c, s).
      for (std::int32_t k = 0; k < d; ++k) v += x.at(j, k) * rotation[static_cast<std::size_t>(k * d + l)];
      y.values[static_cast<std::size_t>(j * d + l)] = scale * v + shift[static_cast<std::size_t>(l)];
    }
  }
  return y;
}

// The pattern of a double, for comparisons stricter than ==: 0.0 and -0.0 differ here, and a NaN
// equals a NaN of the same pattern.
std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(ConfigurationAgreement, ASimilarityOfAConfigurationAgreesPerfectly) {
  const double c = std::cos(0.7), s = std::sin(0.7);
  struct Case {
    const char* name;
    std::int32_t dimensions;
    std::vector<double> rotation;
    double scale;
    std::vector<double> shift;
  };
  // The matrices cover both signs of the determinant: {c, s, -s, c} has +1, a pure rotation, while
  // {c, -s, -s, -c} has -c² - s² = -1, a turn with a reflection. A fit that allowed rotations only
  // would fail the reflected cases.
  const std::vector<Case> cases = {
      {"identical", 2, {1, 0, 0, 1}, 1.0, {0, 0}},
      {"rotated", 2, {c, s, -s, c}, 1.0, {0, 0}},
      {"reflected", 2, {-1, 0, 0, 1}, 1.0, {0, 0}},
      {"scaled", 2, {1, 0, 0, 1}, 3.75, {0, 0}},
      {"scaled down", 2, {1, 0, 0, 1}, 1e-6, {0, 0}},
      {"translated", 2, {1, 0, 0, 1}, 1.0, {12.5, -40.0}},
      {"all at once", 2, {c, -s, -s, -c}, 0.3, {-7.0, 2.0}},
      {"rotated in 3-d", 3, {c, s, 0, -s, c, 0, 0, 0, 1}, 2.0, {1, 2, 3}},
      {"reflected in 3-d", 3, {1, 0, 0, 0, 1, 0, 0, 0, -1}, 1.0, {0, 0, 0}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const Configuration x = random_configuration(17, t.dimensions, 5);
    const Configuration y = transformed(x, t.rotation, t.scale, t.shift);
    // Both directions are measured because the statistics have to be symmetric: fitting y to x or
    // x to y must not let the scale of either one, such as 1e-6, into the result.
    for (const Agreement& a : {tools::measure_agreement(x, y), tools::measure_agreement(y, x)}) {
      EXPECT_NEAR(a.m12_squared, 0.0, 1e-14);
      EXPECT_NEAR(a.r, 1.0, 1e-14);
      EXPECT_NEAR(a.singular_value_sum, 1.0, 1e-14);
      EXPECT_NEAR(a.rv, 1.0, 1e-14);
    }
  }
}

TEST(ConfigurationAgreement, ACaseWorkedByHand) {
  // X: (1,0) (-1,0) (0,1) (0,-1), centred, sum of squares 4. Y stretches the
  // second axis by 2: sum of squares 10. XᵀY = diag(2, 4), so the singular
  // values of the scaled XᵀY are 2/(2√10) and 4/(2√10): s = 3/√10,
  // m12² = 1 - 9/10, r = 3/√10. XᵀX = diag(2, 2), YᵀY = diag(2, 8):
  // RV = (4 + 16) / (√8 √68) = 5/√34.
  const Configuration x = configuration(2, {1, 0, -1, 0, 0, 1, 0, -1});
  const Configuration y = configuration(2, {1, 0, -1, 0, 0, 2, 0, -2});
  // The same, moved and turned: the statistics stay.
  const double c = std::cos(2.0), s = std::sin(2.0);
  // Neither the factor 5 nor the shift may show, so y_moved is held to the same values and the
  // same 1e-15 as y.
  const Configuration y_moved = transformed(y, {c, s, -s, c}, 5.0, {3.0, -1.0});
  for (const Agreement& a : {tools::measure_agreement(x, y), tools::measure_agreement(y, x),
                             tools::measure_agreement(x, y_moved)}) {
    EXPECT_NEAR(a.singular_value_sum, 3.0 / std::sqrt(10.0), 1e-15);
    EXPECT_NEAR(a.m12_squared, 0.1, 1e-15);
    EXPECT_NEAR(a.r, 3.0 / std::sqrt(10.0), 1e-15);
    EXPECT_NEAR(a.rv, 5.0 / std::sqrt(34.0), 1e-15);
  }
  // Y keeps X's second axis alone, as its first: XᵀY has the one element 2,
  // s = 2/(2√2), m12² = 1/2; YᵀY = diag(2, 0): RV = 4 / (√8 · 2).
  const Configuration swapped = configuration(2, {0, 0, 0, 0, 1, 0, -1, 0});
  const Agreement a = tools::measure_agreement(x, swapped);
  EXPECT_NEAR(a.singular_value_sum, 1.0 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(a.m12_squared, 0.5, 1e-15);
  EXPECT_NEAR(a.rv, 4.0 / (std::sqrt(8.0) * 2.0), 1e-15);
}

TEST(ConfigurationAgreement, RelabelledPointsGiveTheStatisticOfTheRelabelledConfiguration) {
  for (std::int32_t dimensions : {1, 2, 5}) {
    const Configuration x = random_configuration(40, dimensions, 11);
    const Configuration y = random_configuration(40, dimensions, 12);
    const tools::PreparedConfiguration px = tools::prepare_configuration(x);
    const tools::PreparedConfiguration py = tools::prepare_configuration(y);
    // One workspace serves all 20 rounds, so anything a round left behind that changed the next
    // result would show in the bits.
    tools::AgreementWorkspace workspace(dimensions, dimensions);
    tools::SplitMix64 random(dimensions);
    for (int round = 0; round < 20; ++round) {
      std::vector<std::int32_t> order(40);
      std::iota(order.begin(), order.end(), 0);
      tools::shuffle(std::span<std::int32_t>(order), random);
      Configuration moved = y;
      for (std::int32_t j = 0; j < 40; ++j) {
        for (std::int32_t k = 0; k < dimensions; ++k) {
          // Point j of the moved configuration is point order[j] of y. The checks below and
          // measure() read the order in this same direction; the inverse permutation would pair
          // other points.
          moved.values[static_cast<std::size_t>(j * dimensions + k)] = y.at(order[static_cast<std::size_t>(j)], k);
        }
      }
      // The prepared form of the relabelled points is the relabelled
      // prepared form, bit for bit.
      const tools::PreparedConfiguration pm = tools::prepare_configuration(moved);
      // Floating-point sums usually change in their last bits when their terms are reordered.
      // Equality here therefore demands that centring and scaling give results independent of the
      // order of the points.
      ASSERT_EQ(bits(pm.gram_norm), bits(py.gram_norm));
      for (std::int32_t j = 0; j < 40; ++j) {
        for (std::int32_t k = 0; k < dimensions; ++k) {
          ASSERT_EQ(bits(pm.values[static_cast<std::size_t>(j * dimensions + k)]),
                    bits(py.values[static_cast<std::size_t>(order[static_cast<std::size_t>(j)] * dimensions + k)]));
        }
      }
      // The left side reuses py and only looks points up through the order; the right side
      // prepares the moved points afresh. Equal bits mean that a permutation can be measured
      // without preparing the configuration again.
      const Agreement relabelled = workspace.measure(px, py, order);
      const Agreement direct = tools::measure_agreement(x, moved);
      EXPECT_EQ(bits(relabelled.singular_value_sum), bits(direct.singular_value_sum));
      EXPECT_EQ(bits(relabelled.m12_squared), bits(direct.m12_squared));
      EXPECT_EQ(bits(relabelled.r), bits(direct.r));
      EXPECT_EQ(bits(relabelled.rv), bits(direct.rv));
    }
  }
}

TEST(ConfigurationAgreement, AConfigurationWithoutVarianceOrWithNaNHasNoStatistics) {
  const double nan = std::nan("");
  const double infinity = INFINITY;
  struct Case {
    const char* name;
    Configuration c;
    ConfigurationFault fault;
  };
  // Zero variance covers points that all coincide, a single point, which centring moves to the
  // origin, and empty shapes. The last case has finite coordinates, but 1e300 squared is 1e600,
  // past the largest double of about 1.8e308, so the fault must also be found in the sums and not
  // just in the input.
  const std::vector<Case> cases = {
      {"one place", configuration(2, {1, 2, 1, 2, 1, 2}), ConfigurationFault::zero_variance},
      {"one point", configuration(2, {1, 2}), ConfigurationFault::zero_variance},
      {"no point", Configuration{0, 2, {}}, ConfigurationFault::zero_variance},
      {"no dimension", Configuration{3, 0, {}}, ConfigurationFault::zero_variance},
      {"a NaN", configuration(2, {1, 2, nan, 0, 3, 1}), ConfigurationFault::not_finite},
      {"an infinity", configuration(2, {1, 2, 0, -infinity, 3, 1}), ConfigurationFault::not_finite},
      {"squares overflowing", configuration(1, {1e300, -1e300, 0}), ConfigurationFault::not_finite},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // Preparing such a configuration does not throw: the fault is recorded in the result, and the
    // norm is NaN.
    const tools::PreparedConfiguration p = tools::prepare_configuration(t.c);
    EXPECT_EQ(p.fault, t.fault);
    EXPECT_TRUE(std::isnan(p.gram_norm));
    // The partner has the same shape, so the NaN results come from the fault and not from a
    // mismatch of shapes, which throws.
    Configuration other = random_configuration(t.c.points, t.c.dimensions, 3);
    for (const Agreement& a : {tools::measure_agreement(t.c, other), tools::measure_agreement(other, t.c)}) {
      for (const double v : {a.singular_value_sum, a.m12_squared, a.r, a.rv}) {
        EXPECT_TRUE(std::isnan(v));
        // The sign is pinned as well: a missing statistic is a NaN with its sign bit set,
        // whichever side the fault is on, which isnan alone would not tell.
        EXPECT_TRUE(std::signbit(v));
      }
    }
  }
  EXPECT_EQ(std::string(tools::configuration_fault_name(ConfigurationFault::zero_variance)), "zero variance");
  EXPECT_EQ(std::string(tools::configuration_fault_name(ConfigurationFault::not_finite)), "not finite");
}

// Mismatched shapes are a caller's error and throw, unlike faults in the values, which give NaN.
// Against x with 5 points in 2 dimensions, y has one point more and z one dimension more than the
// workspace was made for.
TEST(ConfigurationAgreement, ConfigurationsOfOtherShapesAreRefused) {
  const tools::PreparedConfiguration x = tools::prepare_configuration(random_configuration(5, 2, 1));
  const tools::PreparedConfiguration y = tools::prepare_configuration(random_configuration(6, 2, 2));
  const tools::PreparedConfiguration z = tools::prepare_configuration(random_configuration(5, 3, 3));
  tools::AgreementWorkspace workspace(2, 2);
  EXPECT_THROW((void)workspace.measure(x, y), std::invalid_argument);
  EXPECT_THROW((void)workspace.measure(x, z), std::invalid_argument);
  // An order needs one entry for each point: 3 entries for 5 points are refused, even though each
  // is a valid index.
  const std::vector<std::int32_t> short_order = {0, 1, 2};
  EXPECT_THROW((void)workspace.measure(x, x, short_order), std::invalid_argument);
}

}  // namespace

#else

// Stands in for the whole suite when BIPLOT_HAVE_EIGEN is not defined, so that the run reports a
// skipped test with its reason instead of silently having none.
TEST(ConfigurationAgreement, LeftOutWithoutEigen) {
  GTEST_SKIP() << "Procrustes and RV are left out of this build: Eigen was not found "
                  "(Debian: apt-get install libeigen3-dev)";
}

#endif
