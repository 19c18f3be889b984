/*
 * Splits the squared distance between two ordinations into what pairs, objects and variables hold
 * of it. One pass over the pairs stores each square and adds it to the sum of its object and of
 * its variable; these arrays then feed three rankings. The shares rest on sums in double, kept
 * beside a separate 32-bit sum that gives the reported distance. The rankings are filled only when
 * ranked() holds, so a caller tests it before reading them.
 */
#include "tools/explain/contributions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tools {

namespace {

// Ranks `squares` (index k for entry k + 1), largest first, ties by the
// lower index, and turns them into shares of `total`.
std::vector<GroupContribution> rank_groups(const std::vector<double>& squares, double total) {
  std::vector<GroupContribution> ranking(squares.size());
  for (std::size_t k = 0; k < squares.size(); ++k) {
    ranking[k].index = static_cast<std::int32_t>(k + 1);
  }
  // The entries start in index order, so a stable sort is enough to keep ties by the lower index.
  // Squares 1, 4, 3 with total 8 rank as 2, 3, 1, with shares 50, 37.5, 12.5 and cumulative shares
  // 50, 87.5, 100.
  std::stable_sort(ranking.begin(), ranking.end(), [&](const auto& x, const auto& y) {
    return squares[static_cast<std::size_t>(x.index - 1)] >
           squares[static_cast<std::size_t>(y.index - 1)];
  });
  // Added up in rank order, the same additions so_far makes below, so both end on the same value.
  // `total` was summed pair by pair and may differ in its last bits.
  double running = 0.0;
  for (auto& entry : ranking) running += squares[static_cast<std::size_t>(entry.index - 1)];
  double so_far = 0.0;
  for (auto& entry : ranking) {
    const double square = squares[static_cast<std::size_t>(entry.index - 1)];
    so_far += square;
    entry.share = square / total * 100.0;
    // So that the last entry is 100% exactly, whatever the order of the sum.
    entry.cumulative = so_far / running * 100.0;
  }
  return ranking;
}

}  // namespace

Contributions contributions(const analysis::PairWeightMatrix& weights, std::int32_t object_count,
                            std::int32_t variable_count, std::int32_t a, std::int32_t b,
                            std::size_t pairs_ranked) {
  Contributions result;
  const std::int32_t objects = std::max<std::int32_t>(object_count, 0);
  const std::int32_t variables = std::max<std::int32_t>(variable_count, 0);
  const std::int64_t pair_count = std::int64_t{objects} * variables;
  result.pair_count = static_cast<std::int32_t>(pair_count);

  std::vector<double> square(static_cast<std::size_t>(pair_count));
  std::vector<double> by_object(static_cast<std::size_t>(objects), 0.0);
  std::vector<double> by_variable(static_cast<std::size_t>(variables), 0.0);
  float sum = 0.0f;
  double total = 0.0;
  std::int32_t p = 0;
  for (std::int32_t j = 1; j <= objects; ++j) {
    for (std::int32_t m = 1; m <= variables; ++m) {
      ++p;
      const float difference = weights(a, p) - weights(b, p);
      sum = difference * difference + sum;  // 32-bit, as the program sums
      // The square of a 32-bit difference fits a double exactly, so only the additions round.
      const double s = static_cast<double>(difference) * static_cast<double>(difference);
      square[static_cast<std::size_t>(p - 1)] = s;
      if (std::isnan(s)) ++result.nan_pairs;
      total += s;
      by_object[static_cast<std::size_t>(j - 1)] += s;
      by_variable[static_cast<std::size_t>(m - 1)] += s;
    }
  }
  result.squared_distance = sum;
  result.squared_total = total;
  // Past this point no square is a NaN, which the sorts need for a consistent order, and neither
  // total nor variables is 0, so both can be divided by.
  if (!result.ranked()) return result;

  std::vector<std::int32_t> order(static_cast<std::size_t>(pair_count));
  std::iota(order.begin(), order.end(), 1);
  // std::sort and std::partial_sort are not stable, so the tie rule has to be part of the
  // comparison.
  const auto larger = [&](std::int32_t x, std::int32_t y) {
    const double sx = square[static_cast<std::size_t>(x - 1)];
    const double sy = square[static_cast<std::size_t>(y - 1)];
    return sx > sy || (sx == sy && x < y);
  };
  const std::size_t kept = std::min(pairs_ranked, order.size());
  if (kept == order.size()) {
    std::sort(order.begin(), order.end(), larger);
  } else {
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept),
                      order.end(), larger);
  }
  result.pairs.resize(kept);
  double so_far = 0.0;
  for (std::size_t k = 0; k < kept; ++k) {
    PairContribution& c = result.pairs[k];
    c.pair = order[k];
    // With 4 variables, pair 6 is object 5 / 4 + 1 = 2 and variable 5 % 4 + 1 = 2.
    c.object = (c.pair - 1) / variables + 1;
    c.variable = (c.pair - 1) % variables + 1;
    c.weight_a = weights(a, c.pair);
    c.weight_b = weights(b, c.pair);
    c.difference = c.weight_a - c.weight_b;
    const double s = square[static_cast<std::size_t>(c.pair - 1)];
    so_far += s;
    c.share = s / total * 100.0;
    c.cumulative = so_far / total * 100.0;
  }
  if (kept == order.size() && kept > 0) {
    result.pairs.back().cumulative = 100.0;  // the whole sum, in another order
  }
  result.objects = rank_groups(by_object, total);
  result.variables = rank_groups(by_variable, total);
  return result;
}

// Cumulative shares 50, 87.5, 100 give 1 for 50 percent and 2 for 80; an empty ranking gives 0.
std::size_t leading_count(const std::vector<GroupContribution>& ranking, double percent) {
  for (std::size_t k = 0; k < ranking.size(); ++k) {
    if (ranking[k].cumulative >= percent) return k + 1;
  }
  return ranking.size();
}

}  // namespace tools
