// format_real32, and the same items formatted in runs on every vector unit
// this machine has, against the item composed from make_digits and
// round_digits, on every one of the 2^32 bit patterns of a 32-bit real. Some
// minutes of processor time, spread over threads; ctest runs it only when
// asked for the label `exhaustive`.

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

TEST(FreeFormatOutputExhaustive, EveryPatternAsComposedAloneAndInRuns) {
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> failures{0};
  std::mutex shown_lock;
  std::vector<std::string> shown;
  std::vector<textio::VectorUnit> units;
  for (const textio::VectorUnit unit :
       {textio::VectorUnit::baseline, textio::VectorUnit::avx2, textio::VectorUnit::avx512}) {
    if (textio::vector_unit_available(unit)) units.push_back(unit);
  }
  const char* const unit_names[] = {"run, baseline", "run, AVX2", "run, AVX-512"};

  const auto check_slices = [&] {
    // Runs of this many values: several whole vectors on every unit.
    constexpr std::size_t run = 64;
    char fast[textio::item_buffer_size];
    char composed[run * textio::item_buffer_size];
    char in_run[run * textio::item_buffer_size];
    std::size_t starts[run + 1];
    float values[run];
    const auto report = [&](const char* how, std::uint32_t bits, const char* text, std::size_t n,
                            const char* expected, std::size_t m) {
      failures.fetch_add(1);
      const std::lock_guard<std::mutex> lock(shown_lock);
      if (shown.size() < failures_shown) {
        std::ostringstream line;
        line << "bits " << std::hex << std::setw(8) << std::setfill('0') << bits << ", " << how
             << ": \"" << std::string(text, n) << "\", composed \"" << std::string(expected, m) << '"';
        shown.push_back(line.str());
      }
    };
    for (std::uint64_t first; (first = next.fetch_add(slice)) < pattern_count;) {
      for (std::uint64_t b = first; b < first + slice; b += run) {
        starts[0] = 0;
        for (std::size_t l = 0; l < run; ++l) {
          const auto bits = static_cast<std::uint32_t>(b + l);
          values[l] = std::bit_cast<float>(bits);
          const char* expected = composed + starts[l];
          const auto m = static_cast<std::size_t>(testsupport::composed_real(values[l], composed + starts[l]));
          starts[l + 1] = starts[l] + m;
          const auto n = static_cast<std::size_t>(textio::format_real32(values[l], fast));
          if (n != m || std::memcmp(fast, expected, n) != 0) report("format_real32", bits, fast, n, expected, m);
        }
        for (const textio::VectorUnit unit : units) {
          const std::size_t length = textio::format_real32_run(values, run, 1, in_run, unit);
          if (length == starts[run] && std::memcmp(in_run, composed, length) == 0) continue;
          // The first item that differs: the runs agree up to it. Shown are
          // the run's characters where it stands, and two more.
          std::size_t l = 0;
          while (l + 1 < run && std::memcmp(in_run, composed, starts[l + 1]) == 0) ++l;
          const std::size_t n = std::min(length - std::min(length, starts[l]), starts[l + 1] - starts[l] + 2);
          report(unit_names[static_cast<int>(unit)], static_cast<std::uint32_t>(b + l), in_run + starts[l], n,
                 composed + starts[l], starts[l + 1] - starts[l]);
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
