// format_real32, and the same items formatted in lanes, against the item
// composed from make_digits and round_digits, on every one of the 2^32 bit
// patterns of a 32-bit real. Some minutes of processor time, spread over
// threads; ctest runs it only when asked for the label `exhaustive`.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/composed_real.h"
#include "textio/free_format_output.h"

namespace {

// The patterns are taken in slices of 2^20 by whichever thread is free.
constexpr std::uint64_t slice = std::uint64_t{1} << 20;
constexpr std::uint64_t pattern_count = std::uint64_t{1} << 32;
constexpr unsigned most_threads = 8;
constexpr std::size_t failures_shown = 20;

TEST(FreeFormatOutputExhaustive, EveryPatternAsComposedAloneAndInLanes) {
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> failures{0};
  std::mutex shown_lock;
  std::vector<std::string> shown;

  const auto check_slices = [&] {
    constexpr std::size_t lanes = textio::real_lanes;
    char fast[textio::item_buffer_size];
    char composed[textio::item_buffer_size];
    char in_lanes[lanes * textio::item_buffer_size];
    int lane_lengths[lanes];
    float values[lanes];
    const auto report = [&](const char* how, std::uint32_t bits, const char* text, int n,
                            int m) {
      failures.fetch_add(1);
      const std::lock_guard<std::mutex> lock(shown_lock);
      if (shown.size() < failures_shown) {
        std::ostringstream line;
        line << "bits " << std::hex << std::setw(8) << std::setfill('0') << bits << ", " << how
             << ": \"" << std::string(text, static_cast<std::size_t>(n)) << "\", composed \""
             << std::string(composed, static_cast<std::size_t>(m)) << '"';
        shown.push_back(line.str());
      }
    };
    for (std::uint64_t first; (first = next.fetch_add(slice)) < pattern_count;) {
      for (std::uint64_t b = first; b < first + slice; b += lanes) {
        for (std::size_t l = 0; l < lanes; ++l) values[l] = std::bit_cast<float>(static_cast<std::uint32_t>(b + l));
        textio::format_real32_lanes(values, lanes, 1, in_lanes, lane_lengths);
        for (std::size_t l = 0; l < lanes; ++l) {
          const auto bits = static_cast<std::uint32_t>(b + l);
          const int m = testsupport::composed_real(values[l], composed);
          const int n = textio::format_real32(values[l], fast);
          if (n != m || std::memcmp(fast, composed, static_cast<std::size_t>(n)) != 0) {
            report("format_real32", bits, fast, n, m);
          }
          const char* lane = in_lanes + l * textio::item_buffer_size;
          const int k = lane_lengths[l];
          if (k != m || std::memcmp(lane, composed, static_cast<std::size_t>(k)) != 0) {
            report("in lanes", bits, lane, k, m);
          }
        }
      }
    }
  };

  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, most_threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back(check_slices);
  for (std::thread& worker : workers) worker.join();

  std::sort(shown.begin(), shown.end());
  for (const std::string& line : shown) ADD_FAILURE() << line;
  EXPECT_EQ(failures.load(), 0u);
}

}  // namespace
