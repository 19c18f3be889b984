#pragma once
// The null distances of `biplot-tools permute`: the distances between two
// ordinations when the objects (or the variables) of the second are placed
// independently of the first.
//
// Relabelling the objects of ordination l by a permutation pi moves its pair
// weights with them: each object keeps its own weights, since the maxima
// they are scaled by do not depend on the order of the objects. So the
// permuted distance needs no weight recomputed: it is the report's sum, pair
// by pair in the report's order with the report's roundings, with
// w_l(pi(j), m) in place of w_l(j, m). The identity gives the report's
// distance bit for bit.
//
// Pairs are numbered object by object, p = (j - 1) * variables + m, so the
// weights of object j are the contiguous run p = (j - 1) * variables + 1 to
// j * variables of its ordination's row.

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "analysis/ordination_data.h"
#include "tools/shard/ordination_pairs.h"

namespace tools {

enum class Permuted { objects, variables, both };

// "objects", "variables", "both".
[[nodiscard]] const char* permuted_name(Permuted what);

// The weights of every ordination, one contiguous row each, pair 1 first.
class WeightRows {
 public:
  WeightRows(const analysis::PairWeightMatrix& weights, std::int32_t objects,
             std::int32_t variables);
  [[nodiscard]] const float* row(std::int32_t i) const {
    return values_.data() + static_cast<std::size_t>(i - 1) * pairs_;
  }
  [[nodiscard]] std::int32_t ordinations() const { return ordinations_; }
  [[nodiscard]] std::int32_t objects() const { return objects_; }
  [[nodiscard]] std::int32_t variables() const { return variables_; }

 private:
  std::vector<float> values_;
  std::size_t pairs_ = 0;
  std::int32_t ordinations_ = 0, objects_ = 0, variables_ = 0;
};

// The raw distance between rows a and b with b's objects and variables
// relabelled: object j (from 0) of a meets object objects[j] of b, variable
// m meets variables[m]; an empty `variables` is the identity. Each
// difference, each square and each running sum is rounded to 32 bits, in
// pair order; the root as the report takes it.
[[nodiscard]] float permuted_distance(const float* a, const float* b,
                                      std::span<const std::int32_t> objects,
                                      std::span<const std::int32_t> variables,
                                      std::int32_t variable_count);

// The relabelling of permutation r (from 1) of ordination pair `pair` (from 0
// in the order (1,2), (1,3), ..., (2,3), ...): objects and variables start
// as the identity; the objects are shuffled, then the variables, as `what`
// says, from permutation_stream(seed, pair, r).
void draw_permutation(Permuted what, std::uint64_t seed, std::uint64_t pair, std::uint64_t r,
                      std::span<std::int32_t> objects, std::span<std::int32_t> variables);

// The null distances and the tests take the pairs of ordinations i < l in
// the order of ordination_pairs: (1,2), (1,3), ..., (2,3), ...; pair numbers
// from 0.

// The seed when none is given, so that the same command prints the same
// table every time.
inline constexpr std::uint64_t default_permutation_seed = 1;

struct NullSettings {
  Permuted what = Permuted::objects;
  std::int64_t permutations = 999;
  std::uint64_t seed = default_permutation_seed;
  int threads = 1;
  // Called from the calling thread now and then with the permuted distances
  // done and their total; may be empty.
  std::function<void(std::int64_t done, std::int64_t total)> progress;
  std::chrono::milliseconds progress_interval{200};
};

// The null distances of every pair of ordinations i < l: element
// pair * permutations + (r - 1) is the distance of permutation r. The work
// is shared among `threads` workers; each result has its fixed place, so the
// values do not depend on the number of threads.
[[nodiscard]] std::vector<float> null_distances(const WeightRows& rows, const NullSettings& settings);

}  // namespace tools
