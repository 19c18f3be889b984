#pragma once
// Pictures by the extension of `-o FILE`: SVG as drawn, PNG and PDF
// rendered from the same SVG through librsvg and cairo, where the build has
// them. Every file is written whole or not at all (write_output).

#include <optional>
#include <string>
#include <string_view>

#include "tools/output/output_file.h"

namespace tools {

enum class PictureFormat { svg, png, pdf };

// The format a file name asks for by its extension, in any case: ".svg",
// ".png", ".pdf"; "-" (standard output) is SVG. Empty for any other name,
// which is a usage error.
[[nodiscard]] std::optional<PictureFormat> picture_format(std::string_view path);

// "SVG", "PNG", "PDF".
[[nodiscard]] const char* picture_format_name(PictureFormat format);

// PNG: `png_width` pixels wide (--width), 16 to 8192, the height by the
// picture's proportions. PDF: one page of the picture's own size at 96
// pixels to the inch (a 900 x 600 picture is 675 x 450 points), its text
// and shapes as vectors; `pdf_creation_date` (ISO 8601, as cairo takes it)
// in place of the time of the run, so that the same picture gives the same
// bytes.
inline constexpr int default_png_width = 1600;
inline constexpr int narrowest_png = 16;
inline constexpr int widest_png = 8192;
struct PictureOptions {
  int png_width = default_png_width;
  std::string pdf_creation_date = "2000-01-01T00:00:00Z";
};

// Whether this build renders PNG and PDF (it was built with librsvg and
// cairo, Debian package librsvg2-dev).
[[nodiscard]] bool raster_pictures_built();

// A picture made: its bytes, or why not (failure and reason, without a file
// name: "this build of biplot-tools writes no PNG: ...").
struct RenderedPicture {
  std::string bytes;
  OutputFailure failure = OutputFailure::none;
  std::string reason;
};

// The SVG document as `format`: SVG as it is, PNG and PDF rendered. The
// same document and options give the same bytes on the same machine (the
// fonts the machine has draw the text).
[[nodiscard]] RenderedPicture render_picture(std::string_view svg, PictureFormat format,
                                             const PictureOptions& options = {});

// What write_picture would refuse `path` and `options` for before it draws
// anything (an unknown extension, a PNG's width, a PNG or PDF in a build
// without librsvg), with its message; ok where it would draw. A verb asks
// before its work, so that a name it cannot write costs nothing.
[[nodiscard]] OutputStatus picture_target(const std::string& path,
                                          const PictureOptions& options = {});

// The SVG document written to `path` in the format its extension asks for,
// or as SVG to a device or a pipe named without one (/dev/stdout, /dev/full,
// the shell's >(...)); any other unknown extension is a usage failure, a
// PNG or PDF in a build without librsvg unavailable, each with a message
// naming the file.
[[nodiscard]] OutputStatus write_picture(const std::string& path, std::string_view svg,
                                         const PictureOptions& options = {});

}  // namespace tools
