// The speed of the statistics beside the distance on the largest shape (20
// ordinations of 2000 objects and 500 variables in 5 dimensions: 190 pairs,
// 20 million weights): relate's permutations and the bootstrap's replicates,
// per replicate and per pair weight, on 1 thread and more.
//
//   statistics_bench [THREADS]
//
// THREADS, the most threads tried, defaults to the machine's cores. The run
// is made by make_data in a temporary folder and read with the companion's
// own loader, as the verbs read it.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/generated_run.h"
#include "tools/bootstrap/bootstrap_replicates.h"
#if defined(BIPLOT_HAVE_EIGEN)
#include "tools/relate/relate_permutations.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// 1, 2, 4, ... up to `most`, and `most` itself.
std::vector<int> thread_counts(int most) {
  // For 6 this gives 1, 2, 4, 6; for 8 it gives 1, 2, 4, 8. The strict comparison keeps `most`
  // from appearing twice. With `most` at least 1 the list starts with 1, which the speed-up
  // figures below depend on.
  std::vector<int> counts;
  for (int t = 1; t < most; t *= 2) counts.push_back(t);
  counts.push_back(most);
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is no number, and hardware_concurrency may return 0 when the count
  // is unknown; both are raised to 1.
  const int cores = argc > 1 ? std::max(1, std::atoi(argv[1]))
                             : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string pattern = (std::filesystem::temp_directory_path() / "statistics-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the path is taken from `pattern` only after this call.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("statistics_bench: a temporary folder");
    return 1;
  }
  const std::filesystem::path folder = pattern;
  const benchdata::Counts counts{5, 20, 2000, 500, 0};
  const tools::LoadedRun run = benchdata::generated_run(folder, counts, 7);
  // The weights of one ordination, 2000 x 500 = 1 million, not of the whole run.
  const double weights = static_cast<double>(counts.objects) * counts.variables;
  std::printf("20 ordinations x 2000 objects x 500 variables x 5 dimensions: 190 pairs of 1 million weights\n");

#if defined(BIPLOT_HAVE_EIGEN)
  {
    const double pairs = 20.0 * 19.0 / 2.0;
    const auto start = Clock::now();
    // Prepared once and shared by every thread count, so the times per permutation leave this step
    // out.
    const tools::RelateInput input =
        tools::relate_input(run.arrays.coordinates, counts.objects, counts.variables);
    const double prepared = seconds_since(start);
    std::printf("relate: the configurations prepared in %.3f s\n", prepared);
    double single = 0.0;
    for (const int threads : thread_counts(cores)) {
      tools::RelateNullSettings settings;
      // The work grows with the threads, 20 permutations on 1 and 80 on 4, so each thread's share
      // stays equal. Dividing by the count below makes the rows comparable.
      settings.permutations = 20 * threads;
      settings.threads = threads;
      const auto begin = Clock::now();
      const std::vector<double> null = tools::relate_null(input, settings);
      const double per = seconds_since(begin) / static_cast<double>(settings.permutations);
      // Set in the first pass, before any speed-up is divided from it.
      if (threads == 1) single = per;
      // Written as a negated comparison so that a NaN is reported as well.
      if (null.empty() || !(null[0] > 0.0)) std::printf("  (unexpected statistic)\n");
      // For example, 0.019 s per permutation prints as 19 ms, 100 us for each of the 190 pairs,
      // 0.1 ns per pair weight and 19.0 s for 999 permutations.
      std::printf("  %2d threads: %.3f ms per permutation of all pairs (objects and variables), %.2f us per "
                  "pair, %.4f ns per pair weight; speed-up %.1f; 999 permutations: %.1f s\n",
                  threads, per * 1e3, per / pairs * 1e6, per / (pairs * weights) * 1e9, single / per, per * 999);
    }
  }
#else
  std::printf("relate: left out of this build (Eigen not found)\n");
#endif

  {
    tools::BootstrapSettings settings;
    settings.what = tools::Resample::objects;
    // Only the time of the next call matters, so its result is discarded.
    const auto start = Clock::now();
    (void)tools::observed_distances(run.parameters, run.arrays.coordinates);
    std::printf("bootstrap: the run's own distances in %.3f s\n", seconds_since(start));
    double single = 0.0;
    for (const int threads : thread_counts(cores)) {
      // Three replicates per thread again keep each thread's share equal as threads are added.
      settings.replicates = 3 * threads;
      settings.threads = threads;
      const auto begin = Clock::now();
      const std::vector<float> raw = tools::bootstrap_distances(run.parameters, run.arrays.coordinates, settings);
      const double per = seconds_since(begin) / static_cast<double>(settings.replicates);
      if (threads == 1) single = per;
      if (raw.empty() || !(raw[0] > 0.0f)) std::printf("  (unexpected distance)\n");
      // The divisor here is the 20 million weights of all ordinations, not pairs times weights as
      // for relate: 0.2 s per replicate prints as 10 ns per weight. The 999 replicates are
      // projected from the few that were timed.
      std::printf("  %2d threads: %.3f s per replicate (20 million weights, 190 distances), %.3f ns per weight; "
                  "speed-up %.1f; 999 replicates: %.0f s\n",
                  threads, per, per / (20.0 * weights) * 1e9, single / per, per * 999);
    }
  }
  // Deletes the generated data file and answers along with the folder.
  std::filesystem::remove_all(folder);
  return 0;
}
