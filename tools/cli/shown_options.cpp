/*
 * Adds the picture options to a verb and turns a failed picture into an InputError. The two option
 * functions are called while the command line is set up. check_picture_target belongs before the
 * verb's work and write_picture_file after it; both take an OutputStatus from the output code and
 * throw its message when it is not ok.
 */
#include "tools/cli/shown_options.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "tools/cli/verb_options.h"
#include "tools/run/diagnostics.h"

namespace tools {

// `width` is set here, so a value the caller gave it earlier is lost.
CLI::Option* add_width_option(CLI::App& verb, int& width) {
  width = default_png_width;
  return verb
      .add_option("--width", width,
                  "width of a PNG picture in pixels, " + range_words(narrowest_png, widest_png) +
                      " (default " + std::to_string(default_png_width) + ")")
      ->check(decimal_number("the width is a whole number from " + range_words(narrowest_png, widest_png)))
      ->check(CLI::Range(narrowest_png, widest_png))
      ->option_text("N");
}

// Unlike the width, `max` is not set here: the caller gives it its default and must word the same
// default in `default_words`.
CLI::Option* add_max_option(CLI::App& verb, std::int64_t& max, const std::string& what,
                            const std::string& default_words) {
  constexpr std::int64_t max_max = 2147483647;
  return verb
      .add_option("--max", max,
                  "the most " + what + " a picture holds, " + range_words(1, max_max) +
                      " (default " + default_words + ")")
      ->check(decimal_number("the most a picture holds is a whole number from " + range_words(1, max_max)))
      ->check(CLI::Range(std::int64_t{1}, max_max))
      ->option_text("N");
}

void check_picture_target(const std::string& path, const PictureOptions& options) {
  const OutputStatus status = picture_target(path, options);
  if (!status.ok()) throw InputError(status.message);
}

void write_picture_file(const std::string& path, const std::string& svg,
                        const PictureOptions& options) {
  std::cout.flush();  // what the verb printed comes first
  const OutputStatus status = write_picture(path, svg, options);
  if (!status.ok()) throw InputError(status.message);
}

}  // namespace tools
