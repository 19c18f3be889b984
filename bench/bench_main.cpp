// Runs every benchmark, then prints how each variant compares with ours.
// Benchmarks are named "group/variant"; the variant "ours" is the baseline of
// its group, and every other variant of the group is printed as a ratio of
// its time to ours (above 1: ours is faster).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      const auto slash = name.find('/');
      if (slash == std::string::npos) continue;
      std::string variant = name.substr(slash + 1);
      const auto next = variant.find('/');
      std::string group = name.substr(0, slash);
      if (next != std::string::npos) {
        group += variant.substr(next);
        variant = variant.substr(0, next);
      }
      times_[group][variant] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (time of the variant / time of ours; above 1 means ours is faster)\n");
    for (const auto& [group, variants] : times_) {
      const auto ours = variants.find("ours");
      if (ours == variants.end() || ours->second <= 0) continue;
      for (const auto& [variant, time] : variants) {
        if (variant == "ours") continue;
        std::printf("  %-40s %-16s %6.2f\n", group.c_str(), variant.c_str(), time / ours->second);
      }
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
