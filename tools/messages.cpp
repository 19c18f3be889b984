#include "tools/messages.h"

#include <iostream>

#include "textio/run_time_errors.h"

namespace tools {

std::string located(const std::string& file, Place place, const char* severity,
                    const std::string& text) {
  std::string message = file;
  if (place.line > 0) {
    message.append(":").append(std::to_string(place.line));
    message.append(":").append(std::to_string(place.column));
  }
  return message.append(": ").append(severity).append(": ").append(text);
}

std::string program_error(std::int32_t code) {
  char scratch[32];
  const std::string text(textio::error_message(code, scratch));
  if (code >= textio::first_runtime_code && code <= textio::last_runtime_code) {
    return std::to_string(code) + " " + text;
  }
  return "the system error " + text;
}

std::string point_label(const Names& names, const analysis::RunParameters& p, std::int32_t j) {
  if (p.object_count < 0) return "point " + std::to_string(j);
  if (j <= p.object_count) return names.labelled(Names::Kind::object, j);
  return names.labelled(Names::Kind::variable, j - p.object_count);
}

std::string input_label(const std::string& path) { return path == "-" ? "<stdin>" : path; }

std::string tsv_field(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

int run_guarded(const char* verb, const std::function<int()>& work) {
  try {
    return work();
  } catch (const InputError& e) {
    std::cout.flush();
    std::cerr << "biplot-tools " << verb << ": " << e.what() << '\n';
    return 2;
  }
}

}  // namespace tools
