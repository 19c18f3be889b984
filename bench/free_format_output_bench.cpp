// The conversion of a real item against the standard library's shortest
// conversion and a printf with seven significant digits, over the same mix
// of values: weights in [-1, 1], distances, tiny and huge magnitudes, zeros.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "textio/free_format_output.h"

namespace {

// The seed is fixed, so the benchmarks in a process all convert the same 4096 values. The first
// draw picks the kind through cumulative bounds: about 45% weights, 25% distances, 10% tiny, 10%
// huge and the remaining 10% zeros.
std::vector<float> value_mix() {
  std::vector<float> values;
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  const auto uniform = [&state] {  // in [0, 1)
    // Unsigned arithmetic wraps modulo 2^64, which the generator relies on. Dropping 11 bits
    // leaves 53, as many as a double holds exactly, so the scaled result stays below 1.
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(state >> 11) * 0x1p-53;
  };
  for (int i = 0; i < 4096; ++i) {
    const double u = uniform();
    double v;
    if (u < 0.45) {
      v = 2.0 * uniform() - 1.0;  // pair weights
    } else if (u < 0.70) {
      v = 20.0 * uniform();  // distances and normalized distances
    } else if (u < 0.80) {
      // Exponents run from 0 down to -40. Below about 1.2e-38 the cast to float gives subnormals,
      // so those are converted too.
      v = std::pow(10.0, -40.0 * uniform()) * (uniform() < 0.5 ? -1.0 : 1.0);  // tiny
    } else if (u < 0.90) {
      // The exponent stays below 38, so the cast stays under the largest float, about 3.4e38, and
      // no infinity enters the mix.
      v = std::pow(10.0, 6.0 + 32.0 * uniform());  // huge
    } else {
      v = 0.0;
    }
    values.push_back(static_cast<float>(v));
  }
  return values;
}

const std::vector<float>& values() {
  // Built on the first call, which run and BM_runs make before their timed loops.
  static const std::vector<float> mix = value_mix();
  return mix;
}

void run(benchmark::State& state, int (*convert)(float, char*)) {
  const std::vector<float>& mix = values();
  char out[32];
  for (auto _ : state) {
    for (float v : mix) {
      int n = convert(v, out);
      // These three calls keep the compiler from dropping a conversion whose text nobody reads.
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(out);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(mix.size()));
}

int ours(float v, char* out) { return textio::format_real32(v, out); }

int shortest(float v, char* out) {
  // to_chars writes no terminating zero; the length is the distance to the returned end.
  return static_cast<int>(std::to_chars(out, out + 32, v).ptr - out);
}

int seven_digits(float v, char* out) {
  // One digit before the point and six after make seven: 0.5 gives 5.000000E-01.
  return std::snprintf(out, 32, "%.6E", static_cast<double>(v));
}

// In runs of whole vectors, as the rows of Q.TXT are formatted, on each
// vector unit the machine has.
void BM_runs(benchmark::State& state, textio::VectorUnit unit) {
  // Checked before the timed loop, so code for a missing unit is not run.
  if (!textio::vector_unit_available(unit)) {
    state.SkipWithError("this machine has not that vector unit");
    return;
  }
  const std::vector<float>& mix = values();
  // 4096 values make exactly 64 runs of 64 with no remainder, so the item count below, taken from
  // mix.size(), holds. A length that does not divide 4096 would leave a tail unconverted yet
  // counted.
  constexpr std::size_t run = 64;
  char out[run * textio::item_buffer_size];
  for (auto _ : state) {
    for (std::size_t n = 0; n + run <= mix.size(); n += run) {
      std::size_t length = textio::format_real32_run(&mix[n], run, 1, out, unit);
      benchmark::DoNotOptimize(length);
      benchmark::DoNotOptimize(out);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(mix.size()));
}

void BM_ours(benchmark::State& state) { run(state, &ours); }
void BM_to_chars(benchmark::State& state) { run(state, &shortest); }
void BM_snprintf(benchmark::State& state) { run(state, &seven_digits); }

BENCHMARK(BM_ours)->Name("format_real32/ours");
BENCHMARK_CAPTURE(BM_runs, baseline, textio::VectorUnit::baseline)->Name("format_real32/runs_baseline");
BENCHMARK_CAPTURE(BM_runs, avx2, textio::VectorUnit::avx2)->Name("format_real32/runs_avx2");
BENCHMARK_CAPTURE(BM_runs, avx512, textio::VectorUnit::avx512)->Name("format_real32/runs_avx512");
BENCHMARK(BM_to_chars)->Name("format_real32/to_chars");
BENCHMARK(BM_snprintf)->Name("format_real32/snprintf");

}  // namespace
