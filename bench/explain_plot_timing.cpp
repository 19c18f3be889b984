// The speed of explain and plot on the largest benchmark run (20 ordinations
// of 2000 objects and 500 variables in 5 dimensions: 20 million weights),
// against the program's own run on the same files; and their cores alone.
//
//   explain_plot_timing PROGRAM TOOLS
//
// Whole runs are the best of three; the run is made by make_data in a
// temporary folder.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/make_data.h"
#include "tools/explain/contributions.h"
#include "tools/explain/difference_heatmap.h"
#include "tools/plot/distance_heatmap.h"
#include "tools/check/load_run.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of three wall times of a shell command run in `folder`.
double best_of_three(const std::string& folder, const std::string& command) {
  double best = 1e30;
  for (int round = 0; round < 3; ++round) {
    sync();
    const auto start = Clock::now();
    const int status = std::system(("cd '" + folder + "' && " + command).c_str());
    const double elapsed = seconds_since(start);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("  (failed: %s)\n", command.c_str());
    }
    if (elapsed < best) best = elapsed;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: explain_plot_timing PROGRAM TOOLS\n");
    return 2;
  }
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const std::string tools_path = std::filesystem::absolute(argv[2]).string();
  const benchdata::Counts counts{5, 20, 2000, 500, 0};
  std::string pattern = (std::filesystem::temp_directory_path() / "biplot-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string folder = pattern;
  const std::string answers = benchdata::make_data(counts, 7, folder + "/bench.dat", "bench.dat");
  std::FILE* f = std::fopen((folder + "/answers.txt").c_str(), "wb");
  std::fwrite(answers.data(), 1, answers.size(), f);
  std::fclose(f);

  const double run = best_of_three(folder, "'" + program + "' < answers.txt > /dev/null 2>&1");
  const double explain =
      best_of_three(folder, "'" + tools_path + "' explain answers.txt 1 2 > /dev/null");
  const double explain_svg = best_of_three(
      folder, "'" + tools_path + "' explain answers.txt 1 2 -o explain.svg > /dev/null");
  const double explain_tsv =
      best_of_three(folder, "'" + tools_path + "' explain answers.txt 1 2 --tsv > /dev/null");
  const double plot = best_of_three(folder, "'" + tools_path + "' plot answers.txt -o plot.svg");

  // The cores alone, on the loaded run.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  auto start = Clock::now();
  const tools::LoadedRun loaded = tools::load_run({"answers.txt"}).run;
  const double load = seconds_since(start);
  std::filesystem::current_path(previous);
  start = Clock::now();
  const tools::Contributions c = tools::contributions(
      loaded.arrays.pair_weights, counts.objects, counts.variables, 1, 2, 10);
  const double shares = seconds_since(start);
  tools::DifferencePicture picture;
  picture.weights = &loaded.arrays.pair_weights;
  picture.a = 1;
  picture.b = 2;
  picture.variable_count = counts.variables;
  picture.contributions = &c;
  picture.names = &loaded.names;
  start = Clock::now();
  const std::string difference_svg = tools::difference_heatmap_svg(picture);
  const double difference_picture = seconds_since(start);
  tools::DistancePicture distances;
  distances.n = counts.ordinations;
  distances.normalized.assign(loaded.arrays.distances.data,
                              loaded.arrays.distances.data + counts.ordinations * counts.ordinations);
  start = Clock::now();
  const std::string distance_svg = tools::distance_heatmap_svg(distances);
  const double distance_picture = seconds_since(start);

  std::printf("run 5 x 20 x 2000 x 500 (20 million weights), best of three wall times\n");
  std::printf("  %-38s %8.3f s\n", "biplot-compare, the whole run", run);
  std::printf("  %-38s %8.3f s  %5.2f x the program\n", "biplot-tools explain", explain, explain / run);
  std::printf("  %-38s %8.3f s  %5.2f x\n", "biplot-tools explain -o FILE.svg", explain_svg,
              explain_svg / run);
  std::printf("  %-38s %8.3f s  %5.2f x (1 million rows)\n", "biplot-tools explain --tsv",
              explain_tsv, explain_tsv / run);
  std::printf("  %-38s %8.3f s  %5.2f x\n", "biplot-tools plot", plot, plot / run);
  std::printf("in process\n");
  std::printf("  %-38s %8.3f s\n", "load_run (read, weights, distances)", load);
  std::printf("  %-38s %8.2f ms\n", "shares of two ordinations", 1e3 * shares);
  std::printf("  %-38s %8.2f ms (%zu bytes)\n", "explain's heatmap", 1e3 * difference_picture,
              difference_svg.size());
  std::printf("  %-38s %8.2f ms (%zu bytes)\n", "plot's heatmap and dendrogram", 1e3 * distance_picture,
              distance_svg.size());
  std::printf("\nGoals: explain within a few times the program's run; plot's own work in milliseconds.\n");
  std::filesystem::remove_all(folder);
  return 0;
}
