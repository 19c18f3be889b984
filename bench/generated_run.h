#pragma once
// A generated run as the companion's verbs see it: make_data's data file and
// answers written in a folder, then read with the companion's own loader.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/make_data.h"
#include "tools/check/load_run.h"

namespace benchdata {

// A run of the given shape, written and read back in `folder`.
inline tools::LoadedRun generated_run(const std::filesystem::path& folder, const Counts& counts,
                                      std::uint64_t seed) {
  const std::string answers = make_data(counts, seed, (folder / "run.dat").string(), "run.dat");
  std::FILE* f = std::fopen((folder / "answers.txt").c_str(), "wb");
  std::fputs(answers.c_str(), f);
  std::fclose(f);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  tools::LoadedRun run = tools::load_run({"answers.txt"}).run;
  std::filesystem::current_path(previous);
  return run;
}

}  // namespace benchdata
