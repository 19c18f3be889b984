#pragma once
// How the verbs draw what they found, each option in the same words in every
// verb: the picture's file by its extension, --width for a PNG and --max for
// what a picture holds. (--digits, for the numbers people read, is with the
// other options in verb_options.h.)

#include <cstdint>
#include <string>

#include "tools/output/picture_output.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tools {

// --width N: the width of a PNG in pixels, 16 to 8192 (default 1600).
CLI::Option* add_width_option(CLI::App& verb, int& width);

// --max N: the most a picture holds of what `what` says ("ordinations");
// `default_words` tells the default ("400").
CLI::Option* add_max_option(CLI::App& verb, std::int64_t& max, const std::string& what,
                            const std::string& default_words);

// Throws InputError (its message naming the file) where `path` cannot take a
// picture: an unknown extension, a PNG's width, a PNG or PDF in a build
// without librsvg. A verb asks before its work.
void check_picture_target(const std::string& path, const PictureOptions& options);

// Writes the SVG document `svg` to `path` ("-": standard output) in the
// format its extension asks for, whole or not at all; throws InputError
// when it cannot.
void write_picture_file(const std::string& path, const std::string& svg,
                        const PictureOptions& options);

}  // namespace tools
