#include "tools/run_input.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "tools/messages.h"
#include "tools/run_check.h"

namespace tools {

LoadedRun::~LoadedRun() { analysis::release_arrays(arrays); }

LoadedRun::LoadedRun(LoadedRun&& other) noexcept
    : parameters(other.parameters),
      counts(other.counts),
      data_file_name(std::move(other.data_file_name)),
      arrays(std::exchange(other.arrays, analysis::Arrays{})),
      names(std::move(other.names)) {}

LoadedRun& LoadedRun::operator=(LoadedRun&& other) noexcept {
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

LoadedRun load_run(const std::string& answers_path, const std::optional<std::string>& names_path) {
  CheckedRun checked = check_run(answers_path, names_path, false);
  const std::string advice = " (biplot-tools check " + answers_path + " tells more)";
  if (checked.stop >= 0) {
    throw InputError(message_of(checked.findings[static_cast<std::size_t>(checked.stop)]) + advice);
  }
  const auto error =
      std::find_if(checked.findings.begin(), checked.findings.end(),
                   [](const Finding& f) { return f.severity == Finding::Severity::error; });
  if (error != checked.findings.end()) {
    // The program completes without reading (counts of 0 or less): the
    // first error says why there is nothing to work on.
    if (!checked.computed) throw InputError(message_of(*error) + advice);
    std::cerr << located(error->file, error->place, "warning", error->text) << advice << "\n";
  }
  return std::move(checked.run);
}

}  // namespace tools
