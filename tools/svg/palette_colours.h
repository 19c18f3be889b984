#pragma once
// The colour scales of the pictures: viridis for magnitudes, and a blue-red
// diverging scale for signed differences. Both are read the same way by
// readers with the common forms of colour blindness, and both step evenly in
// lightness, so that equal differences of value look like equal differences
// of colour, in greyscale too: viridis from dark to light, the diverging
// scale from light at 0 to dark at either end (its sign told by its hue).

#include <cstdint>
#include <string>

namespace tools {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Viridis at t in [0, 1], 0 dark purple, 1 yellow; t outside is clamped, a
// NaN gives the colour of 0.
[[nodiscard]] Rgb viridis(double t);

// The diverging scale at t in [-1, 1]: -1 dark blue, 0 near white, 1 dark
// red; t outside is clamped, a NaN gives the colour of 0, near white.
[[nodiscard]] Rgb blue_red(double t);

// "#rrggbb", lower-case hexadecimal.
[[nodiscard]] std::string hex_colour(Rgb colour);

// True when black text is easier to read on this colour than white (by the
// relative luminance of its sRGB components).
[[nodiscard]] bool wants_dark_text(Rgb colour);

}  // namespace tools
