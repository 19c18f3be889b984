// The permutation test's speed: the time per permuted distance per pair
// weight on one thread and on all cores, against the time it takes just to
// read the weights those distances touch at memory speed; and a small real
// shape with 9999 permutations.
//
//   permutation_timing [THREADS]
//
// The runs are made by make_data in a temporary folder and read with the
// companion's own loader, as `biplot-tools permute` reads them.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/generated_run.h"
#include "tools/permute/null_distances.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds for the null distances of every pair.
double time_null(const tools::WeightRows& rows, std::int64_t permutations, int threads,
                 tools::Permuted what = tools::Permuted::objects) {
  tools::NullSettings settings;
  settings.permutations = permutations;
  settings.threads = threads;
  settings.what = what;
  const auto start = Clock::now();
  const std::vector<float> null = tools::null_distances(rows, settings);
  const double elapsed = seconds_since(start);
  if (null.empty() || !(null[0] >= 0.0f)) std::printf("  (unexpected null distance)\n");
  return elapsed;
}

// Bytes per second that `threads` threads read from memory, each summing its
// own share of a buffer far larger than the caches; the best of three.
double read_bandwidth(int threads) {
  const std::size_t count = std::size_t{1} << 28;  // 1 GiB of floats
  std::vector<float> buffer(count, 1.0f);
  double best = 0.0;
  for (int round = 0; round < 3; ++round) {
    std::atomic<double> checksum{0.0};
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        const std::size_t begin = count * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads);
        const std::size_t end = count * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(threads);
        float s[16] = {};
        for (std::size_t i = begin; i + 16 <= end; i += 16) {
          for (int k = 0; k < 16; ++k) s[k] += buffer[i + static_cast<std::size_t>(k)];
        }
        double total = 0.0;
        for (float v : s) total += v;
        checksum.fetch_add(total);
      });
    }
    for (auto& w : workers) w.join();
    const double elapsed = seconds_since(start);
    if (checksum.load() <= 0.0) std::printf("  (bad checksum)\n");
    best = std::max(best, static_cast<double>(count * sizeof(float)) / elapsed);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int cores = argc > 1 ? std::atoi(argv[1])
                             : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string pattern = (std::filesystem::temp_directory_path() / "permutation-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("permutation_timing: a temporary folder");
    return 1;
  }
  const std::filesystem::path folder = pattern;

  // The largest shape: 20 ordinations, 2000 objects, 500 variables.
  {
    const benchdata::Counts counts{5, 20, 2000, 500, 0};
    tools::LoadedRun run = benchdata::generated_run(folder, counts, 7);
    const tools::WeightRows rows(run.arrays.pair_weights, counts.objects, counts.variables);
    const double pairs = 20.0 * 19.0 / 2.0;
    const double weights = static_cast<double>(counts.objects) * counts.variables;
    std::printf("permute, 20 ordinations x 2000 objects x 500 variables: 190 pairs of 1 million weights\n");

    const std::int64_t one_thread_permutations = 8;
    const double single = time_null(rows, one_thread_permutations, 1);
    const double single_per = single / (pairs * one_thread_permutations * weights);
    const std::int64_t all_permutations = 8 * cores;
    const double all = time_null(rows, all_permutations, cores);
    const double all_per = all / (pairs * static_cast<double>(all_permutations) * weights);
    const double both = time_null(rows, 8, 1, tools::Permuted::both);
    const double both_per = both / (pairs * 8 * weights);

    const double bandwidth = read_bandwidth(cores);
    const double goal = pairs * 999.0 * weights * 2.0 * sizeof(float) / bandwidth;
    const double projected = all_per * pairs * 999.0 * weights;
    std::printf("  1 thread:   %.3f ns per permuted distance per pair weight (objects; both: %.3f ns)\n",
                single_per * 1e9, both_per * 1e9);
    std::printf("  %d threads: %.3f ns per permuted distance per pair weight; speed-up %.1f\n", cores,
                all_per * 1e9, single_per / all_per);
    std::printf("  999 permutations per pair: %.1f s on %d threads (projected from %lld)\n", projected,
                cores, static_cast<long long>(all_permutations));
    std::printf("  goal: reading 190 x 999 x 1 million weight pairs at %.1f GB/s takes %.1f s: %s\n",
                bandwidth / 1e9, goal, projected <= goal ? "met" : "not met");
  }

  // A small real shape: 7 ordinations of 20 objects and 30 variables.
  {
    const benchdata::Counts counts{3, 7, 20, 30, 0};
    tools::LoadedRun run = benchdata::generated_run(folder, counts, 11);
    const tools::WeightRows rows(run.arrays.pair_weights, counts.objects, counts.variables);
    const double all = time_null(rows, 9999, cores);
    const double single = time_null(rows, 9999, 1);
    std::printf("permute, 7 ordinations x 20 objects x 30 variables, 9999 permutations per pair:\n");
    std::printf("  %.3f s on %d threads, %.3f s on 1 (goal: well under a second)\n", all, cores, single);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
