/*
 * Owns and moves the arrays of a run, and answers questions about it: which ordination is meant,
 * how the run reads in words, and its normalized distances. The wording is built in steps:
 * data_file trims the stored name and makes it showable, data_file_own_name cuts the folders from
 * that result, and run_summary puts a name before the counts. The questions take the run as const,
 * and normalized_distances works on a copy, so the raw distances stay as they were.
 */
#include "tools/run/loaded_run.h"

#include <algorithm>
#include <utility>

#include "analysis/distance_report.h"
#include "tools/run/diagnostics.h"
#include "tools/text/shown_text.h"

namespace tools {

LoadedRun::~LoadedRun() { analysis::release_arrays(arrays); }

// The exchange leaves `other` with an empty Arrays, so the two destructors never release the same
// storage.
LoadedRun::LoadedRun(LoadedRun&& other) noexcept
    : parameters(other.parameters),
      counts(other.counts),
      data_file_name(std::move(other.data_file_name)),
      arrays(std::exchange(other.arrays, analysis::Arrays{})),
      names(std::move(other.names)) {}

LoadedRun& LoadedRun::operator=(LoadedRun&& other) noexcept {
  // Moving a run onto itself would otherwise release the very arrays it is to keep.
  if (this != &other) {
    analysis::release_arrays(arrays);
    parameters = other.parameters;
    counts = other.counts;
    data_file_name = std::move(other.data_file_name);
    arrays = std::exchange(other.arrays, analysis::Arrays{});
    names = std::move(other.names);
  }
  return *this;
}

std::int32_t find_ordination(const std::string& given, const LoadedRun& run) {
  const std::int32_t count = std::max<std::int32_t>(run.parameters.ordination_count, 0);
  // Digits alone are taken as a number, never as a name, so "7" fails in a run of 4 even if an
  // ordination is named "7". Nine digits at most keep stoi in range; a longer string is looked up
  // as a name.
  if (!given.empty() && given.find_first_not_of("0123456789") == std::string::npos &&
      given.size() <= 9) {
    const std::int32_t i = std::stoi(given);
    if (i >= 1 && i <= count) return i;
    throw InputError("ordination " + given + " is not in the run: it has " +
                     std::to_string(count) + " ordination" + (count == 1 ? "" : "s"));
  }
  std::int32_t found = 0;
  // The search goes on past a match, since a second one makes the name ambiguous.
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::string* name = run.names.find(Names::Kind::ordination, i);
    if (name != nullptr && *name == given) {
      if (found != 0) {
        throw InputError("the name '" + shown_text(given) + "' is that of ordinations " +
                         std::to_string(found) + " and " + std::to_string(i) +
                         ": give the number");
      }
      found = i;
    }
  }
  if (found == 0) {
    throw InputError("no ordination is named '" + shown_text(given) +
                     "': give a number from 1 to " + std::to_string(count) +
                     " or a name of the names file");
  }
  return found;
}

std::string data_file(const LoadedRun& run) {
  std::string name = run.data_file_name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return shown_text(name);
}

std::string data_file_own_name(const LoadedRun& run) {
  const std::string name = data_file(run);
  const std::size_t slash = name.find_last_of('/');
  // A name that ends in a slash stays whole, as nothing would be left after the cut.
  return slash == std::string::npos || slash + 1 == name.size() ? name : name.substr(slash + 1);
}

std::string run_summary(const LoadedRun& run) { return run_summary(run, data_file(run)); }

std::string run_summary(const LoadedRun& run, const std::string& name) {
  const auto& p = run.parameters;
  return name + ": " + std::to_string(p.object_count) + " objects, " +
         std::to_string(p.variable_count) + " variables, " +
         std::to_string(run.counts.pair_count) + " pairs, " +
         std::to_string(p.ordination_count) + " ordinations, weighting option " +
         std::to_string(p.weighting_option);
}

std::vector<float> normalized_distances(const LoadedRun& run) {
  const std::int32_t n = run.arrays.distances.ordinations;
  // The rows are normalized in place, through a view of this copy.
  std::vector<float> copy(run.arrays.distances.data,
                          run.arrays.distances.data + static_cast<std::size_t>(n) * n);
  const analysis::DistanceMatrix matrix{copy.data(), n};
  const float constant = analysis::normalizing_constant(run.counts.pair_count);
  for (std::int32_t i = 1; i <= n; ++i) analysis::normalize_distance_row(i, matrix, constant);
  return copy;
}

}  // namespace tools
