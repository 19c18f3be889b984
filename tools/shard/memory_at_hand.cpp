#include "tools/shard/memory_at_hand.h"

#include <unistd.h>

#include <cmath>
#include <limits>

namespace tools {

std::uint64_t physical_memory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

std::uint64_t mebibytes(long double bytes) {
  const long double mib = std::ceil(bytes / (1024.0L * 1024.0L));
  if (!(mib < 1.8e19L)) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(mib);
}

}  // namespace tools
