#include "tools/relate/configuration_agreement.h"

#include <Eigen/SVD>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tools {

namespace {

// Undefined statistics are NaNs with the sign bit set.
const double undefined = -std::numeric_limits<double>::quiet_NaN();

// The sum of the terms in ascending order, whatever order they came in.
double sorted_sum(std::vector<double>& terms) {
  std::sort(terms.begin(), terms.end());
  double sum = 0.0;
  for (const double term : terms) sum += term;
  return sum;
}

std::size_t place(std::int32_t j, std::int32_t k, std::int32_t dimensions) {
  return static_cast<std::size_t>(j) * static_cast<std::size_t>(dimensions) + static_cast<std::size_t>(k);
}

}  // namespace

const char* configuration_fault_name(ConfigurationFault fault) {
  switch (fault) {
    case ConfigurationFault::none: return "none";
    case ConfigurationFault::zero_variance: return "zero variance";
    case ConfigurationFault::not_finite: return "not finite";
  }
  return "none";
}

PreparedConfiguration prepare_configuration(const Configuration& c) {
  PreparedConfiguration prepared;
  prepared.points = c.points;
  prepared.dimensions = c.dimensions;
  prepared.values.assign(c.values.begin(), c.values.end());
  const auto fail = [&](ConfigurationFault fault) {
    prepared.fault = fault;
    std::fill(prepared.values.begin(), prepared.values.end(), undefined);
    prepared.gram_norm = undefined;
    return prepared;
  };
  if (std::any_of(c.values.begin(), c.values.end(), [](double v) { return !std::isfinite(v); })) {
    return fail(ConfigurationFault::not_finite);
  }
  if (c.points < 1 || c.dimensions < 1) return fail(ConfigurationFault::zero_variance);

  // Step 1: centre each coordinate on its mean.
  std::vector<double> terms(static_cast<std::size_t>(c.points));
  for (std::int32_t k = 0; k < c.dimensions; ++k) {
    for (std::int32_t j = 0; j < c.points; ++j) terms[static_cast<std::size_t>(j)] = c.at(j, k);
    const double mean = sorted_sum(terms) / static_cast<double>(c.points);
    for (std::int32_t j = 0; j < c.points; ++j) prepared.values[place(j, k, c.dimensions)] -= mean;
  }

  // Step 2: scale to unit sum of squares.
  terms.clear();
  for (const double v : prepared.values) terms.push_back(v * v);
  const double squares = sorted_sum(terms);
  if (!std::isfinite(squares)) return fail(ConfigurationFault::not_finite);
  if (squares == 0.0) return fail(ConfigurationFault::zero_variance);
  const double length = std::sqrt(squares);
  for (double& v : prepared.values) v /= length;

  // Step 3: ‖XᵀX‖_F, each element of XᵀX a sorted sum over the points.
  terms.resize(static_cast<std::size_t>(c.points));
  double gram = 0.0;
  for (std::int32_t k = 0; k < c.dimensions; ++k) {
    for (std::int32_t l = 0; l < c.dimensions; ++l) {
      for (std::int32_t j = 0; j < c.points; ++j) {
        terms[static_cast<std::size_t>(j)] =
            prepared.values[place(j, k, c.dimensions)] * prepared.values[place(j, l, c.dimensions)];
      }
      const double element = sorted_sum(terms);
      gram += element * element;
    }
  }
  prepared.gram_norm = std::sqrt(gram);
  return prepared;
}

Agreement agreement_from(double singular_value_sum, double rv) {
  Agreement a;
  a.singular_value_sum = singular_value_sum;
  a.m12_squared = 1.0 - singular_value_sum * singular_value_sum;
  a.r = std::sqrt(1.0 - a.m12_squared);
  a.rv = rv;
  return a;
}

struct AgreementWorkspace::Decomposition {
  Eigen::MatrixXd cross;
  Eigen::JacobiSVD<Eigen::MatrixXd> svd;
  Decomposition(std::int32_t rows, std::int32_t columns) : cross(rows, columns), svd(rows, columns) {}
};

AgreementWorkspace::AgreementWorkspace(std::int32_t dimensions_x, std::int32_t dimensions_y)
    : decomposition_(std::make_unique<Decomposition>(std::max(dimensions_x, 0), std::max(dimensions_y, 0))),
      cross_(static_cast<std::size_t>(std::max(dimensions_x, 0)) * static_cast<std::size_t>(std::max(dimensions_y, 0))) {}

AgreementWorkspace::~AgreementWorkspace() = default;

Agreement AgreementWorkspace::measure(const PreparedConfiguration& x, const PreparedConfiguration& y,
                                      std::span<const std::int32_t> order) {
  const Eigen::Index dx = decomposition_->cross.rows(), dy = decomposition_->cross.cols();
  if (x.dimensions != dx || y.dimensions != dy || x.points != y.points ||
      (!order.empty() && order.size() != static_cast<std::size_t>(x.points))) {
    throw std::invalid_argument("configurations of other shapes than the workspace's");
  }
  if (x.fault != ConfigurationFault::none || y.fault != ConfigurationFault::none) {
    Agreement none;
    none.singular_value_sum = none.m12_squared = none.r = none.rv = undefined;
    return none;
  }
  // XᵀY, summed over the points in the order of x.
  const auto columns = static_cast<std::size_t>(dy);
  std::fill(cross_.begin(), cross_.end(), 0.0);
  for (std::int32_t j = 0; j < x.points; ++j) {
    const double* xr = &x.values[place(j, 0, x.dimensions)];
    const double* yr = &y.values[place(order.empty() ? j : order[static_cast<std::size_t>(j)], 0, y.dimensions)];
    for (Eigen::Index k = 0; k < dx; ++k) {
      double* out = &cross_[static_cast<std::size_t>(k) * columns];
      for (std::size_t l = 0; l < columns; ++l) out[l] += xr[k] * yr[l];
    }
  }
  double squares = 0.0;
  for (Eigen::Index k = 0; k < dx; ++k) {
    for (Eigen::Index l = 0; l < dy; ++l) {
      const double element = cross_[static_cast<std::size_t>(k) * columns + static_cast<std::size_t>(l)];
      decomposition_->cross(k, l) = element;
      squares += element * element;
    }
  }
  decomposition_->svd.compute(decomposition_->cross);
  double sum = 0.0;
  const auto& values = decomposition_->svd.singularValues();
  for (Eigen::Index k = 0; k < values.size(); ++k) sum += values[k];
  return agreement_from(sum, squares / (x.gram_norm * y.gram_norm));
}

Agreement measure_agreement(const Configuration& x, const Configuration& y) {
  const PreparedConfiguration px = prepare_configuration(x), py = prepare_configuration(y);
  AgreementWorkspace workspace(std::max(x.dimensions, 0), std::max(y.dimensions, 0));
  return workspace.measure(px, py);
}

}  // namespace tools
