#include "tools/output/picture_output.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

// The build defines BIPLOT_HAVE_RASTER where it found librsvg and cairo.
#ifndef BIPLOT_HAVE_RASTER
#define BIPLOT_HAVE_RASTER 0
#endif
#if BIPLOT_HAVE_RASTER
#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

namespace tools {

namespace {

bool ends_with_any_case(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

RenderedPicture not_rendered(OutputFailure failure, std::string reason) {
  return {std::string(), failure, std::move(reason)};
}

#if BIPLOT_HAVE_RASTER

// Each library object released when its owner goes, in reverse order of
// making.
template <auto release>
struct Released {
  template <typename Object>
  void operator()(Object* object) const {
    release(object);
  }
};
using Handle = std::unique_ptr<RsvgHandle, Released<g_object_unref>>;
using Surface = std::unique_ptr<cairo_surface_t, Released<cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Released<cairo_destroy>>;

struct Error {
  GError* error = nullptr;
  ~Error() {
    if (error != nullptr) g_error_free(error);
  }
  [[nodiscard]] std::string text() const {
    return error != nullptr ? std::string(error->message) : std::string("unknown error");
  }
};

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// CSS pixels, which SVG sizes are given in, are 3/4 of a point.
constexpr double points_per_pixel = 0.75;
// The tallest image cairo makes.
constexpr double tallest_png = 32767;

RenderedPicture rasterized(std::string_view svg, PictureFormat format,
                           const PictureOptions& options) {
  Error error;
  const Handle handle(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                                svg.size(), &error.error));
  if (!handle) {
    return not_rendered(OutputFailure::render, "cannot read the picture: " + error.text());
  }
  rsvg_handle_set_dpi(handle.get(), 96.0);
  gdouble width = 0.0, height = 0.0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) ||
      !(width > 0.0) || !(height > 0.0)) {
    return not_rendered(OutputFailure::render, "the picture has no width and height of its own");
  }

  std::string bytes;
  Surface surface;
  RsvgRectangle viewport{0.0, 0.0, 0.0, 0.0};
  if (format == PictureFormat::png) {
    const double rows = std::round(options.png_width * height / width);
    if (rows < 1.0 || rows > tallest_png) {
      return not_rendered(OutputFailure::usage,
                          "a PNG " + std::to_string(options.png_width) +
                              " pixels wide would be too tall for this picture");
    }
    surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, options.png_width,
                                             static_cast<int>(rows)));
    viewport = {0.0, 0.0, static_cast<double>(options.png_width), rows};
  } else {
    surface.reset(cairo_pdf_surface_create_for_stream(
        append_bytes, &bytes, width * points_per_pixel, height * points_per_pixel));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE,
                                   options.pdf_creation_date.c_str());
    viewport = {0.0, 0.0, width * points_per_pixel, height * points_per_pixel};
  }
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return not_rendered(OutputFailure::render,
                        std::string("cannot make the picture: ") +
                            cairo_status_to_string(cairo_surface_status(surface.get())));
  }
  {
    const Context context(cairo_create(surface.get()));
    if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error.error)) {
      return not_rendered(OutputFailure::render, "cannot draw the picture: " + error.text());
    }
  }
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  if (format == PictureFormat::png) {
    cairo_surface_flush(surface.get());
    status = cairo_surface_write_to_png_stream(surface.get(), append_bytes, &bytes);
  } else {
    cairo_surface_finish(surface.get());
    status = cairo_surface_status(surface.get());
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    return not_rendered(OutputFailure::render,
                        std::string("cannot make the picture: ") + cairo_status_to_string(status));
  }
  return {std::move(bytes), OutputFailure::none, std::string()};
}

#endif

}  // namespace

std::optional<PictureFormat> picture_format(std::string_view path) {
  if (path == "-" || ends_with_any_case(path, ".svg")) return PictureFormat::svg;
  if (ends_with_any_case(path, ".png")) return PictureFormat::png;
  if (ends_with_any_case(path, ".pdf")) return PictureFormat::pdf;
  return std::nullopt;
}

const char* picture_format_name(PictureFormat format) {
  switch (format) {
    case PictureFormat::svg: return "SVG";
    case PictureFormat::png: return "PNG";
    case PictureFormat::pdf: return "PDF";
  }
  return "";
}

bool raster_pictures_built() { return BIPLOT_HAVE_RASTER != 0; }

namespace {

// Why `format` at `options` cannot be made in this build (a PNG's width, a
// build without librsvg), or none.
std::optional<RenderedPicture> refused(PictureFormat format, const PictureOptions& options) {
  if (format == PictureFormat::svg) return std::nullopt;
  if (format == PictureFormat::png &&
      (options.png_width < narrowest_png || options.png_width > widest_png)) {
    return not_rendered(OutputFailure::usage, "a PNG is " + std::to_string(narrowest_png) +
                                                  " to " + std::to_string(widest_png) +
                                                  " pixels wide, not " +
                                                  std::to_string(options.png_width));
  }
  if (!raster_pictures_built()) {
    return not_rendered(OutputFailure::unavailable,
                        std::string("this build of biplot-tools writes no ") +
                            picture_format_name(format) +
                            ": it needs librsvg and cairo when it is built (Debian: apt-get "
                            "install librsvg2-dev, then configure and build again)");
  }
  return std::nullopt;
}

// The format of the file `path`, or the usage failure of a name that gives none.
std::optional<PictureFormat> target_format(const std::string& path) {
  std::optional<PictureFormat> format = picture_format(path);
  if (!format && names_a_device(path)) format = PictureFormat::svg;
  return format;
}

OutputStatus unknown_format(const std::string& path) {
  return {OutputFailure::usage, 0,
          path + ": error: unknown picture format: the name must end in .svg, .png or .pdf"};
}

}  // namespace

RenderedPicture render_picture(std::string_view svg, PictureFormat format,
                               const PictureOptions& options) {
  if (format == PictureFormat::svg) return {std::string(svg), OutputFailure::none, std::string()};
  if (std::optional<RenderedPicture> refusal = refused(format, options)) return *refusal;
#if BIPLOT_HAVE_RASTER
  return rasterized(svg, format, options);
#else
  return {};  // not reached: without librsvg every PNG and PDF is refused above
#endif
}

OutputStatus picture_target(const std::string& path, const PictureOptions& options) {
  const std::optional<PictureFormat> format = target_format(path);
  if (!format) return unknown_format(path);
  if (const std::optional<RenderedPicture> refusal = refused(*format, options)) {
    return {refusal->failure, 0, path + ": error: " + refusal->reason};
  }
  return {};
}

OutputStatus write_picture(const std::string& path, std::string_view svg,
                           const PictureOptions& options) {
  const std::optional<PictureFormat> format = target_format(path);
  if (!format) return unknown_format(path);
  if (*format == PictureFormat::svg) return write_output(path, svg);
  const RenderedPicture picture = render_picture(svg, *format, options);
  if (picture.failure != OutputFailure::none) {
    return {picture.failure, 0, path + ": error: " + picture.reason};
  }
  return write_output(path, picture.bytes);
}

}  // namespace tools
