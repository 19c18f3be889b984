#include "analysis/ordination_data.h"

#include <sys/mman.h>

#include <cstdint>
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

// Large arrays are mapped on their own, aligned to 2 MiB and offered huge
// pages where the system has them: the weight matrix is first touched in a
// few dozen faults instead of tens of thousands. Where the mapping cannot be
// had, the array comes from calloc like the small ones. Fresh anonymous
// mappings are zero-filled, as calloc's storage is.
constexpr std::size_t huge_page = std::size_t{2} << 20;

// A fresh zero-filled mapping of whole huge pages holding `bytes`, aligned
// to a huge page, or nullptr; its length goes to `length`.
void* mapped_storage(std::size_t bytes, std::size_t& length) {
  length = (bytes + huge_page - 1) / huge_page * huge_page;
  // Mapped with one huge page to spare, then cut to an aligned start.
  void* raw = mmap(nullptr, length + huge_page, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + huge_page - 1) / huge_page * huge_page;
  if (aligned > start) munmap(raw, aligned - start);
  const std::size_t after = huge_page - (aligned - start);
  if (after > 0) munmap(reinterpret_cast<void*>(aligned + length), after);
  void* data = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  madvise(data, length, MADV_HUGEPAGE);  // a refusal leaves ordinary pages
#endif
  // The zeroed pages are asked for in one request now, rather than one fault
  // at a time while the weight loop first writes them. Where the kernel does
  // not know the request, or refuses it, the pages come on first touch.
#if defined(MADV_POPULATE_WRITE)
  madvise(data, length, MADV_POPULATE_WRITE);
#endif
  return data;
}

// Zero-filled storage for `elements` values: nullptr for none, and
// `failed` set when it cannot be had. `mapped` receives the length of the
// mapping it came from, 0 for calloc storage.
float* zeroed_storage(std::int64_t elements, std::size_t& mapped, bool& failed) {
  mapped = 0;
  if (elements == 0) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(elements) * sizeof(float);
  std::size_t length = 0;
  void* storage = bytes >= huge_page ? mapped_storage(bytes, length) : nullptr;
  if (storage != nullptr) {
    mapped = length;
  } else {
    storage = std::calloc(static_cast<std::size_t>(elements), sizeof(float));
  }
  if (storage == nullptr) failed = true;
  return static_cast<float*>(storage);
}

void release_storage(float* data, std::size_t mapped) {
  if (data == nullptr) return;
  if (mapped != 0) {
    munmap(data, mapped);
  } else {
    std::free(data);
  }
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

bool try_allocate_arrays(const RunParameters& p, const DerivedCounts& c, Arrays& arrays) {
  const ArraySizes sizes = array_sizes(p, c);
  arrays = Arrays{};
  ArrayStorage& s = arrays.storage;
  bool failed = false;
  arrays.coordinates = {zeroed_storage(sizes.coordinates, s.coordinates, failed),
                        extent(p.ordination_count), extent(c.point_count),
                        extent(p.dimension_count)};
  arrays.pair_weights = {zeroed_storage(sizes.pair_weights, s.pair_weights, failed),
                         extent(p.ordination_count), extent(c.pair_count)};
  arrays.squared_lengths = {zeroed_storage(sizes.squared_lengths, s.squared_lengths, failed),
                            extent(c.point_count)};
  arrays.distances = {zeroed_storage(sizes.distances, s.distances, failed),
                      extent(p.ordination_count)};
  if (failed) release_arrays(arrays);
  return !failed;
}

Arrays allocate_arrays(const RunParameters& p, const DerivedCounts& c) {
  Arrays arrays;
  if (!try_allocate_arrays(p, c, arrays)) textio::report_error(textio::error_buffer_allocation);
  return arrays;
}

void release_arrays(Arrays& arrays) {
  release_storage(arrays.coordinates.data, arrays.storage.coordinates);
  release_storage(arrays.pair_weights.data, arrays.storage.pair_weights);
  release_storage(arrays.squared_lengths.data, arrays.storage.squared_lengths);
  release_storage(arrays.distances.data, arrays.storage.distances);
  arrays = Arrays{};
}

void read_coordinates(const CoordinateArray& coordinates, const RunParameters& p,
                      const DerivedCounts& c) {
  for (std::int32_t i = 1; i <= p.ordination_count; ++i) {
    for (std::int32_t j = 1; j <= c.point_count; ++j) {
      textio::start_read(textio::unit_number(data_file_unit), textio::ReadFormat::free_format);
      for (std::int32_t k = 1; k <= p.dimension_count; ++k) textio::get_item(coordinates(i, j, k));
      textio::finish_read();
    }
  }
}

}  // namespace analysis
