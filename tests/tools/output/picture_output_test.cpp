// Pictures by extension: SVG as drawn, PNG and PDF rendered from it where
// the build has librsvg, and the message that names the package where it
// has not; every failure leaves the file that was there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/in_process.h"
#include "support/output_checks.h"
#include "support/png_pixels.h"
#include "tools/output/picture_output.h"

// The font caches that fontconfig keeps for the life of the process, made
// when librsvg lays out text, are none of ours: LeakSanitizer (in the
// sanitized build) leaves them out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Both hooks are looked up by name in the sanitizer runtime, so they need C linkage and have to
// stay outside the anonymous namespace. This one stops the runtime from listing matched
// suppressions when the process ends.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace {

using testsupport::output_of;
using testsupport::pdf_field;
using testsupport::TempDir;
using tools::OutputFailure;
using tools::PictureFormat;

// 40 x 20: red on the left half, blue on the top right quarter, green on the
// bottom right one, and a line of text, which takes the fonts in too.
const std::string fixture =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" viewBox=\"0 0 40 20\">\n"
    " <rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>\n"
    " <rect x=\"20\" y=\"0\" width=\"20\" height=\"10\" fill=\"#0000ff\"/>\n"
    " <rect x=\"20\" y=\"10\" width=\"20\" height=\"10\" fill=\"#00ff00\"/>\n"
    " <text x=\"2\" y=\"18\" font-size=\"4\" font-family=\"DejaVu Sans, sans-serif\">0.0238</text>\n"
    "</svg>\n";

// The extension is what follows the last dot of the last path component. So "plot.png.txt" does
// not count as PNG, the dot in "pictures.png/plot" belongs to the folder, and a bare "plot." names
// no format. A lone dash has no extension either, yet counts as SVG.
TEST(PictureFormat, ByTheExtensionInAnyCase) {
  struct Case {
    const char* path;
    std::optional<PictureFormat> format;
  };
  const Case cases[] = {
      {"plot.svg", PictureFormat::svg}, {"-", PictureFormat::svg},
      {"Plot.SVG", PictureFormat::svg}, {"out/plot.png", PictureFormat::png},
      {"PLOT.PNG", PictureFormat::png}, {"plot.Pdf", PictureFormat::pdf},
      {"plot", std::nullopt},           {"plot.jpg", std::nullopt},
      {"plot.png.txt", std::nullopt},   {"plot.", std::nullopt},
      {"pictures.png/plot", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::picture_format(c.path), c.format) << c.path;
  EXPECT_STREQ(tools::picture_format_name(PictureFormat::pdf), "PDF");
}

TEST(WritePicture, AnUnknownExtensionOrWidthIsAUsageErrorAndWritesNothing) {
  // The pictures are written under bare names and looked for through dir, so the TempDir must
  // exist before the first write.
  TempDir dir;
  const tools::OutputStatus unknown = tools::write_picture("plot.jpg", fixture);
  EXPECT_EQ(unknown.failure, OutputFailure::usage);
  EXPECT_EQ(unknown.message,
            "plot.jpg: error: unknown picture format: the name must end in .svg, .png or .pdf");
  // The nearest widths outside the range, 15 and 8193. Usage is expected in every build, with or
  // without librsvg, so the width has to be checked before asking whether PNG can be rendered at
  // all. The message spells the limits out, so a change of the constants needs a change of the
  // text below.
  for (const int width : {tools::narrowest_png - 1, tools::widest_png + 1}) {
    const tools::OutputStatus wide = tools::write_picture("plot.png", fixture, {width});
    EXPECT_EQ(wide.failure, OutputFailure::usage);
    EXPECT_EQ(wide.message, "plot.png: error: a PNG is 16 to 8192 pixels wide, not " +
                                std::to_string(width));
  }
  EXPECT_FALSE(dir.exists("plot.jpg"));
  EXPECT_FALSE(dir.exists("plot.png"));
}

// What write_picture would refuse, found before anything is drawn: the same
// failure and message, and no file made.
TEST(PictureTarget, RefusesWhatWritePictureRefusesAndWritesNothing) {
  TempDir dir;
  const bool raster = tools::raster_pictures_built();
  // A sound PNG or PDF request passes or fails by the build, so the expected outcome is settled
  // here once and the table holds for both kinds of build.
  const OutputFailure no_raster = raster ? OutputFailure::none : OutputFailure::unavailable;
  struct Case {
    std::string path;
    int width;
    OutputFailure failure;
  };
  // The rows also fix which refusal wins: a PNG of a bad width is a usage error even where PNG is
  // unavailable, while a PDF with width 1 gets the same answer as any other PDF, since its width
  // is not looked at.
  const Case cases[] = {
      {"plot.svg", tools::default_png_width, OutputFailure::none},
      {"-", 1, OutputFailure::none},  // the width is a PNG's alone
      {"/dev/null", tools::default_png_width, OutputFailure::none},
      {"plot.jpg", tools::default_png_width, OutputFailure::usage},
      {"plot", tools::default_png_width, OutputFailure::usage},
      {"plot.png", tools::default_png_width, no_raster},
      {"plot.PDF", tools::default_png_width, no_raster},
      {"plot.png", tools::narrowest_png - 1, OutputFailure::usage},
      {"plot.png", tools::widest_png + 1, OutputFailure::usage},
      {"plot.pdf", 1, no_raster},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.width));
    const tools::OutputStatus target = tools::picture_target(c.path, {c.width});
    EXPECT_EQ(target.failure, c.failure) << target.message;
    if (c.failure == OutputFailure::none) {
      EXPECT_EQ(target.message, "");
    } else {
      // write_picture runs only for the refused rows. Calling it for the accepted ones would
      // create plot.svg and break the check for an empty directory at the end.
      EXPECT_EQ(target.message, tools::write_picture(c.path, fixture, {c.width}).message);
    }
  }
  EXPECT_EQ(std::filesystem::is_empty(dir.path()), true);
}

TEST(WritePicture, SvgIsWrittenAsItIs) {
  TempDir dir;
  ASSERT_TRUE(tools::write_picture("plot.svg", fixture).ok());
  EXPECT_EQ(dir.read_file("plot.svg"), fixture);
  // So is it to a device named without an extension.
  const tools::OutputStatus full = tools::write_picture("/dev/full", fixture);
  // On Linux /dev/full can be opened but fails each write with ENOSPC, which tests an error that
  // appears only after the target was opened.
  EXPECT_EQ(full.failure, OutputFailure::system);
  EXPECT_EQ(full.message, "/dev/full: error: cannot write: No space left on device");
  EXPECT_TRUE(tools::write_picture("/dev/null", fixture).ok());
}

TEST(WritePicture, WithoutLibrsvgPngAndPdfNameThePackage) {
  if (tools::raster_pictures_built()) GTEST_SKIP() << "this build renders PNG and PDF";
  TempDir dir;
  // An earlier picture is put in place for the PNG alone, so the two names cover both cases: an
  // existing file stays as it was, and a missing one is not created.
  dir.write_file("plot.png", "old picture");
  for (const char* name : {"plot.png", "plot.pdf"}) {
    const tools::OutputStatus status = tools::write_picture(name, fixture);
    EXPECT_EQ(status.failure, OutputFailure::unavailable);
    // Takes the three letters after "plot.", so the names in the loop must keep a stem of four
    // letters.
    const std::string format = std::string(name).substr(5, 3) == "png" ? "PNG" : "PDF";
    EXPECT_EQ(status.message, std::string(name) + ": error: this build of biplot-tools writes no " +
                                  format +
                                  ": it needs librsvg and cairo when it is built (Debian: "
                                  "apt-get install librsvg2-dev, then configure and build again)");
  }
  EXPECT_EQ(dir.read_file("plot.png"), "old picture");
  EXPECT_FALSE(dir.exists("plot.pdf"));
}

TEST(WritePicture, PngHasItsSizeAndColoursAndTheSameBytesEveryTime) {
  if (!tools::raster_pictures_built()) GTEST_SKIP() << "built without librsvg";
  TempDir dir;
  // Width 80 is twice the picture's own 40, so each drawing unit becomes two pixels and the height
  // follows as 40.
  ASSERT_TRUE(tools::write_picture("plot.png", fixture, {80}).ok());
  const std::string png = dir.read_file("plot.png");
  // The eight-byte PNG signature. It holds no zero byte, so comparing it as a C string covers all
  // of it.
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const tools::RenderedPicture again = tools::render_picture(fixture, PictureFormat::png, {80});
  ASSERT_EQ(again.failure, OutputFailure::none) << again.reason;
  // Compared inside EXPECT_TRUE so that a failure prints the short message and not two binary
  // files.
  EXPECT_TRUE(again.bytes == png) << "two renderings differ";
#ifdef BIPLOT_HAVE_PNG
  // Reading pixels back needs a PNG decoder of the tests' own. Without it the signature and the
  // repeated rendering above are still checked.
  const testsupport::PngPixels pixels = testsupport::decode_png(png);
  ASSERT_EQ(pixels.width, 80u);
  ASSERT_EQ(pixels.height, 40u);
  using Colour = std::array<std::uint8_t, 4>;
  // Halve the coordinates to get back to the drawing: pixel (20, 10) is the point (10, 5), inside
  // the red half and well above the line of text, whose baseline is at y = 18. Antialiased letters
  // would spoil an exact colour.
  EXPECT_EQ(pixels.at(20, 10), (Colour{255, 0, 0, 255}));  // left half
  EXPECT_EQ(pixels.at(60, 10), (Colour{0, 0, 255, 255}));  // top right
  EXPECT_EQ(pixels.at(60, 30), (Colour{0, 255, 0, 255}));  // bottom right
  EXPECT_EQ(pixels.at(79, 39), (Colour{0, 255, 0, 255}));  // to the last pixel
  // The default: 1600 wide, the height by the proportions.
  const tools::RenderedPicture large = tools::render_picture(fixture, PictureFormat::png);
  const testsupport::PngPixels wide = testsupport::decode_png(large.bytes);
  EXPECT_EQ(wide.width, 1600u);
  EXPECT_EQ(wide.height, 800u);
  // At 1600 pixels the scale is 40, so this is the point (30, 5) of the drawing, in the blue
  // quarter.
  EXPECT_EQ(wide.at(1200, 200), (Colour{0, 0, 255, 255}));
#endif
}

TEST(WritePicture, PdfIsOnePageOfThePicturesSizeWithAFixedDate) {
  if (!tools::raster_pictures_built()) GTEST_SKIP() << "built without librsvg";
  TempDir dir;
  ASSERT_TRUE(tools::write_picture("plot.pdf", fixture).ok());
  const std::string pdf = dir.read_file("plot.pdf");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  const tools::RenderedPicture again = tools::render_picture(fixture, PictureFormat::pdf);
  EXPECT_TRUE(again.bytes == pdf) << "two renderings differ";
  // The date is part of the file, so a creation time taken from the clock would make renderings at
  // different moments differ.
  EXPECT_NE(pdf.find("/CreationDate (20000101000000Z)"), std::string::npos);
  const std::string info = output_of("pdfinfo -isodates '" + dir.path() + "/plot.pdf' 2>&1");
  // The checks above have already run by now, so a machine without pdfinfo loses only those that
  // follow.
  if (info.empty()) GTEST_SKIP() << "pdfinfo is not installed (Debian: poppler-utils)";
  EXPECT_EQ(pdf_field(info, "Pages"), "1") << info;
  // 40 x 20 CSS pixels are 30 x 15 points.
  EXPECT_EQ(pdf_field(info, "Page size"), "30 x 15 pts") << info;
  // The fixed date once more, now as a PDF reader understands it.
  EXPECT_EQ(pdf_field(info, "CreationDate"), "2000-01-01T00:00:00Z") << info;
}

TEST(WritePicture, AFailedRenderingOrWriteLeavesTheOldPicture) {
  if (!tools::raster_pictures_built()) GTEST_SKIP() << "built without librsvg";
  TempDir dir;
  dir.write_file("plot.png", "old picture");
  dir.write_file("plot.pdf", "old document");
  // The tag is never closed, so parsing fails. Only the start of the message is compared, because
  // the rest gives the reason in detail; rfind from position 0 returns 0 only when the text begins
  // with the prefix.
  const tools::OutputStatus broken = tools::write_picture("plot.png", "<svg width=\"10\"");
  EXPECT_EQ(broken.failure, OutputFailure::render);
  EXPECT_EQ(broken.message.rfind("plot.png: error: cannot read the picture: ", 0), 0u)
      << broken.message;
  // Well-formed SVG, but with neither width and height nor a viewBox, so there is nothing to take
  // the page size from.
  const tools::OutputStatus sizeless = tools::write_picture(
      "plot.pdf", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>");
  EXPECT_EQ(sizeless.failure, OutputFailure::render);
  EXPECT_EQ(sizeless.message, "plot.pdf: error: the picture has no width and height of its own");
  // A directory in the target's place lets the rendering succeed and the write fail, so this
  // covers the step after the drawing.
  std::filesystem::create_directory("folder.png");
  const tools::OutputStatus folder = tools::write_picture("folder.png", fixture);
  EXPECT_EQ(folder.message, "folder.png: error: cannot write: Is a directory");
  EXPECT_EQ(dir.read_file("plot.png"), "old picture");
  EXPECT_EQ(dir.read_file("plot.pdf"), "old document");
  EXPECT_TRUE(std::filesystem::is_empty("folder.png"));
  // A picture too tall for a PNG at that width.
  const std::string tall =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1000\"/>";
  // 100 is an allowed width, but a picture of 1 x 1000 would then be 100000 pixels high. The
  // failure is usage and not render, because another width could be asked for.
  const tools::OutputStatus too_tall = tools::write_picture("plot.png", tall, {100});
  EXPECT_EQ(too_tall.failure, OutputFailure::usage);
  EXPECT_EQ(too_tall.message,
            "plot.png: error: a PNG 100 pixels wide would be too tall for this picture");
  EXPECT_EQ(dir.read_file("plot.png"), "old picture");
}

}  // namespace
