#pragma once
// The arrays of a run and the biplot coordinates read into them.
//
// Every array is one dense block of 32-bit reals, indices from 1, the first
// index varying fastest; an extent is its count, or 0 for a negative count.

#include <cstddef>
#include <cstdint>

#include "analysis/run_parameters.h"

namespace analysis {

// coordinate k of point j in ordination i
struct CoordinateArray {
  float* data = nullptr;
  std::int32_t ordinations = 0;
  std::int32_t points = 0;
  std::int32_t dimensions = 0;
  float& operator()(std::int32_t i, std::int32_t j, std::int32_t k) const {
    const auto I = static_cast<std::size_t>(ordinations);
    const auto J = static_cast<std::size_t>(points);
    return data[static_cast<std::size_t>(i - 1) +
                I * (static_cast<std::size_t>(j - 1) + J * static_cast<std::size_t>(k - 1))];
  }
};

// weight of pair p in ordination i
struct PairWeightMatrix {
  float* data = nullptr;
  std::int32_t ordinations = 0;
  std::int32_t pairs = 0;
  float& operator()(std::int32_t i, std::int32_t p) const {
    return data[static_cast<std::size_t>(i - 1) +
                static_cast<std::size_t>(ordinations) * static_cast<std::size_t>(p - 1)];
  }
};

// squared length of point j of the ordination being processed
struct SquaredLengths {
  float* data = nullptr;
  std::int32_t points = 0;
  float& operator()(std::int32_t j) const { return data[static_cast<std::size_t>(j - 1)]; }
};

// distance between ordinations i and l
struct DistanceMatrix {
  float* data = nullptr;
  std::int32_t ordinations = 0;
  float& operator()(std::int32_t i, std::int32_t l) const {
    return data[static_cast<std::size_t>(i - 1) +
                static_cast<std::size_t>(ordinations) * static_cast<std::size_t>(l - 1)];
  }
};

// How the storage of each array was had, so that it goes back the same way:
// the length of its own mapping, or 0 for calloc storage (or none).
struct ArrayStorage {
  std::size_t coordinates = 0;
  std::size_t pair_weights = 0;
  std::size_t squared_lengths = 0;
  std::size_t distances = 0;
};

struct Arrays {
  CoordinateArray coordinates;
  PairWeightMatrix pair_weights;
  SquaredLengths squared_lengths;
  DistanceMatrix distances;
  ArrayStorage storage;
};

// The extent of a count: the count, or 0 when it is negative.
constexpr std::int32_t extent(std::int32_t count) { return count < 0 ? 0 : count; }

// Element counts of the four arrays, in the order they are created.
struct ArraySizes {
  std::int64_t coordinates = 0;
  std::int64_t pair_weights = 0;
  std::int64_t squared_lengths = 0;
  std::int64_t distances = 0;
};
[[nodiscard]] ArraySizes array_sizes(const RunParameters& parameters, const DerivedCounts& counts);

// True when the counts can be used as they are: point_count and pair_count
// did not wrap, and every array's element count and size in bytes fit in a
// signed 32-bit integer.
[[nodiscard]] bool counts_fit(const RunParameters& parameters);

// Creates the four arrays, zero-filled; an array without elements gets no
// storage, an array of 2 MiB or more a mapping of its own in whole 2 MiB
// pages, offered huge pages. Returns false, with `arrays` empty and nothing
// held, when storage cannot be had. Keeps no state of its own: any number of
// sets may be alive at once, made and given back from any thread.
[[nodiscard]] bool try_allocate_arrays(const RunParameters& parameters, const DerivedCounts& counts,
                                       Arrays& arrays);

// The same for the program's run: ends it with 10004 when storage cannot be
// had.
Arrays allocate_arrays(const RunParameters& parameters, const DerivedCounts& counts);

// Gives back the storage of arrays made by (try_)allocate_arrays and leaves
// them empty. A run never does (its arrays live until the process ends); a
// process that runs the analysis more than once, a test, a fuzzer or a
// front end in another language, does between runs.
void release_arrays(Arrays& arrays);

// One input statement on unit 1 per point, ordination by ordination, objects
// first, each with dimension_count real items.
void read_coordinates(const CoordinateArray& coordinates, const RunParameters& parameters,
                      const DerivedCounts& counts);

}  // namespace analysis
