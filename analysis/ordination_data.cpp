#include "analysis/ordination_data.h"

#include <cstdlib>
#include <limits>

#include "textio/free_format_input.h"
#include "textio/run_time_errors.h"

namespace analysis {

namespace {

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int32_min = std::numeric_limits<std::int32_t>::min();

// The product of clamped extents; 0 as soon as one extent is 0. Saturates
// far above the 32-bit range, so a huge product never wraps.
std::int64_t element_count(std::initializer_list<std::int32_t> counts) {
  std::int64_t product = 1;
  for (const std::int32_t count : counts) {
    if (extent(count) == 0) return 0;
  }
  for (const std::int32_t count : counts) {
    product *= extent(count);
    if (product > int32_max) product = int32_max + 1;
  }
  return product;
}

float* zeroed_storage(std::int64_t elements) {
  if (elements == 0) return nullptr;
  void* storage = std::calloc(static_cast<std::size_t>(elements), sizeof(float));
  if (storage == nullptr) textio::report_error(textio::error_buffer_allocation);
  return static_cast<float*>(storage);
}

}  // namespace

ArraySizes array_sizes(const RunParameters& p, const DerivedCounts& c) {
  return {element_count({p.ordination_count, c.point_count, p.dimension_count}),
          element_count({p.ordination_count, c.pair_count}), element_count({c.point_count}),
          element_count({p.ordination_count, p.ordination_count})};
}

bool counts_fit(const RunParameters& p) {
  const std::int64_t points = std::int64_t{p.object_count} + p.variable_count;
  const std::int64_t pairs = std::int64_t{p.object_count} * p.variable_count;
  if (points < int32_min || points > int32_max || pairs < int32_min || pairs > int32_max) {
    return false;
  }
  const ArraySizes sizes = array_sizes(p, derive_counts(p));
  for (const std::int64_t elements :
       {sizes.coordinates, sizes.pair_weights, sizes.squared_lengths, sizes.distances}) {
    if (elements * static_cast<std::int64_t>(sizeof(float)) > int32_max) return false;
  }
  return true;
}

Arrays allocate_arrays(const RunParameters& p, const DerivedCounts& c) {
  const ArraySizes sizes = array_sizes(p, c);
  Arrays arrays;
  arrays.coordinates = {zeroed_storage(sizes.coordinates), extent(p.ordination_count),
                        extent(c.point_count), extent(p.dimension_count)};
  arrays.pair_weights = {zeroed_storage(sizes.pair_weights), extent(p.ordination_count),
                         extent(c.pair_count)};
  arrays.squared_lengths = {zeroed_storage(sizes.squared_lengths), extent(c.point_count)};
  arrays.distances = {zeroed_storage(sizes.distances), extent(p.ordination_count)};
  return arrays;
}

void release_arrays(Arrays& arrays) {
  std::free(arrays.coordinates.data);
  std::free(arrays.pair_weights.data);
  std::free(arrays.squared_lengths.data);
  std::free(arrays.distances.data);
  arrays = Arrays{};
}

void read_coordinates(const CoordinateArray& coordinates, const RunParameters& p,
                      const DerivedCounts& c) {
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    for (std::int32_t j = 1; j <= c.point_count; ++j) {
      textio::start_read(textio::unit_number(1), textio::ReadFormat::free_format);
      for (std::int32_t k = 1; k <= p.dimension_count; ++k) textio::get_item(coordinates(i, j, k));
      textio::finish_read();
    }
  }
}

}  // namespace analysis
