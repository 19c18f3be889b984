#include "tools/check/findings.h"

#include <algorithm>
#include <limits>

namespace tools {

const char* severity_name(Finding::Severity severity) {
  switch (severity) {
    case Finding::Severity::error:
      return "error";
    case Finding::Severity::warning:
      return "warning";
    default:
      return "note";
  }
}

std::string message_of(const Finding& f) {
  return located(f.file, f.place, severity_name(f.severity), f.text);
}

void Findings::add(Finding::Severity severity, const std::string& file, Place place,
                   std::int32_t code, Coordinate at, std::string text) {
  if (stopped) code = 0;  // the program has stopped before
  if (code != 0) stopped = true;
  if (severity == Finding::Severity::error) ++errors;
  if (severity == Finding::Severity::warning) ++warnings;
  list.push_back({severity, file, place, code, at, std::move(text)});
}

void Findings::add_fault(const std::string& what) {
  if (std::find(faults.begin(), faults.end(), what) == faults.end()) faults.push_back(what);
}

std::string Findings::stops_with(std::int32_t code) const {
  return !stopped ? "biplot-compare stops with " + program_error(code)
                  : "biplot-compare would stop with " + program_error(code);
}

void Findings::order_by_line(std::size_t first) {
  const auto line_order = [](const Finding& a, const Finding& b) {
    const auto key = [](const Finding& f) {
      return f.place.line > 0 ? f.place.line : std::numeric_limits<std::int64_t>::max();
    };
    return key(a) < key(b);
  };
  std::stable_sort(list.begin() + static_cast<std::ptrdiff_t>(first), list.end(), line_order);
}

int Findings::stop() const {
  const auto at = std::find_if(list.begin(), list.end(),
                               [](const Finding& f) { return f.program_error != 0; });
  return at != list.end() ? static_cast<int>(at - list.begin()) : -1;
}

const Finding* Findings::first_error() const {
  const auto at = std::find_if(list.begin(), list.end(), [](const Finding& f) {
    return f.severity == Finding::Severity::error;
  });
  return at != list.end() ? &*at : nullptr;
}

}  // namespace tools
