#pragma once
// How far two configurations of the same points agree, in the statistics
// every reviewer knows: symmetric Procrustes (m12², r) and the RV
// coefficient.
//
// A configuration is `points` points of `dimensions` coordinates, in double
// precision (the data file's 32-bit values are widened exactly). Both
// statistics see the configurations centred; Procrustes also scales each to
// unit sum of squares. With X and Y so prepared:
//   s    = the sum of the singular values of XᵀY
//   m12² = 1 − s²            r = √(1 − m12²)
//   RV   = ‖XᵀY‖²_F / (‖XᵀX‖_F ‖YᵀY‖_F)
// RV does not change when X or Y is scaled, so it is computed from the same
// prepared configurations. This is what vegan's procrustes(symmetric = TRUE)
// and protest() give as ss and t0, and ade4's RV.rtest and FactoMineR's
// coeffRV as the RV.
//
// The centring and the scaling do not depend on the order of the points:
// every sum over the points is taken over its terms sorted in ascending
// order. Relabelling the points of a configuration therefore relabels the
// rows of its prepared form and changes nothing else, so a permuted
// statistic is exactly the statistic of the permuted configuration.
//
// A configuration whose points all coincide (zero variance), or with a NaN
// or infinite coordinate, has no statistics: they are NaN (with the sign bit
// set, as the program's own NaNs), and its fault says why.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tools {

struct Configuration {
  std::int32_t points = 0;
  std::int32_t dimensions = 0;
  std::vector<double> values;  // point j (from 0), coordinate k at j * dimensions + k
  [[nodiscard]] double at(std::int32_t j, std::int32_t k) const {
    return values[static_cast<std::size_t>(j) * static_cast<std::size_t>(dimensions) +
                  static_cast<std::size_t>(k)];
  }
};

enum class ConfigurationFault {
  none,
  zero_variance,  // every point at the same place (or no point, or no dimension)
  not_finite,     // a coordinate is NaN or infinite, or the sum of squares overflows
};

// "none", "zero variance", "not finite".
[[nodiscard]] const char* configuration_fault_name(ConfigurationFault fault);

// A configuration centred and scaled to unit sum of squares, with the norm
// ‖XᵀX‖_F of its prepared form; values NaN where it has a fault.
struct PreparedConfiguration {
  std::int32_t points = 0;
  std::int32_t dimensions = 0;
  std::vector<double> values;  // as Configuration's
  double gram_norm = 0.0;
  ConfigurationFault fault = ConfigurationFault::none;
};

[[nodiscard]] PreparedConfiguration prepare_configuration(const Configuration& configuration);

struct Agreement {
  double singular_value_sum = 0.0;  // s: what protest compares its permutations by
  double m12_squared = 0.0;         // 1 − s²
  double r = 0.0;                   // √(1 − m12²), protest's correlation
  double rv = 0.0;
};

// The Procrustes statistics that follow from s, with the RV given.
[[nodiscard]] Agreement agreement_from(double singular_value_sum, double rv);

// The statistics of two prepared configurations of the same number of points,
// computed again and again (one per permutation) without allocating: the
// singular value decomposition keeps its workspace here. One per thread.
class AgreementWorkspace {
 public:
  AgreementWorkspace(std::int32_t dimensions_x, std::int32_t dimensions_y);
  ~AgreementWorkspace();
  AgreementWorkspace(const AgreementWorkspace&) = delete;
  AgreementWorkspace& operator=(const AgreementWorkspace&) = delete;

  // Point j of x meets point order[j] (from 0) of y; an empty order is the
  // identity. Both configurations must have the dimensions the workspace was
  // made for and the same number of points (std::invalid_argument
  // otherwise). A fault of either gives NaN statistics.
  [[nodiscard]] Agreement measure(const PreparedConfiguration& x, const PreparedConfiguration& y,
                                  std::span<const std::int32_t> order = {});

 private:
  struct Decomposition;
  std::unique_ptr<Decomposition> decomposition_;
  std::vector<double> cross_;  // XᵀY, dimensions_x × dimensions_y
};

// The statistics of two configurations, prepared here.
[[nodiscard]] Agreement measure_agreement(const Configuration& x, const Configuration& y);

}  // namespace tools
