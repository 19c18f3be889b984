/*
 * Measures and draws the pieces of a heatmap through an SvgWriter. The measuring functions work
 * from text_width alone and draw nothing, so a caller can lay out the picture first: cell_holds
 * goes with cell_number, which does not test the fit itself, and key_width and key_title_height go
 * with draw_key. Both sides of such a pair use the same offsets and must change together.
 * Coordinates grow downwards, and the y of a text is its baseline.
 */
#include "tools/svg/heatmap_parts.h"

#include <cmath>

namespace tools {

namespace {

// How much wider bold text is than text_width tells.
constexpr double bold_width = 1.1;

// The room the labels of the ticks take at the right of the bar.
double tick_labels_width(const ColourKey& key) {
  double widest = 0.0;
  for (const Tick& tick : key.scale.ticks) {
    widest = std::max(widest, text_width(tick.label, key.font_size));
  }
  return widest;
}

double notes_width(const ColourKey& key) {
  return std::max(text_width(key.top_note, key.font_size),
                  text_width(key.foot_note, key.font_size));
}

// The characters of `text` that take at most `width` at `font_size`, at
// least one.
std::size_t fitting_bytes(std::string_view text, double font_size, double width) {
  // Counts bytes but advances by whole UTF-8 characters: next passes over continuation bytes (top
  // bits 10), so a two-byte letter is not cut in half.
  std::size_t end = 0;
  while (end < text.size()) {
    std::size_t next = end + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    // The first character is kept even where it alone is too wide. A cut of 0 would leave the word
    // in wrapped() unshortened and its loop endless.
    if (end > 0 && text_width(text.substr(0, next), font_size) > width) break;
    end = next;
  }
  return end;
}

}  // namespace

void frame(SvgWriter& svg, double x, double y, double width, double height) {
  svg.rect(x, y, width, height, "none", {{"stroke", "#606060"}, {"stroke-width", "0.5"}});
}

void column_label(SvgWriter& svg, double x, double y, double font_size, bool upright,
                  std::string_view label, const SvgWriter::Attributes& upright_attributes) {
  if (upright) {
    SvgWriter::Attributes attributes = {{"x", svg_number(x)}, {"y", svg_number(y)}};
    attributes.insert(attributes.end(), upright_attributes.begin(), upright_attributes.end());
    svg.text_element("text", attributes, label);
    return;
  }
  // Turned to read upwards, the letters lie to the left of their baseline, so the baseline moves
  // right by about a third of the font size to centre them on x.
  const double xx = x + font_size * 0.35;
  svg.text_element("text",
                   {{"x", svg_number(xx)},
                    {"y", svg_number(y)},
                    {"transform", "rotate(-90 " + svg_number(xx) + " " + svg_number(y) + ")"}},
                   label);
}

bool cell_holds(double width, double height, std::string_view text) {
  // The text is centred, so the 6 leaves 3 at either side; at font size 10 a cell must be at least
  // 13 high.
  return width >= text_width(text, cell_number_font) + 6.0 && height >= cell_number_font + 3.0;
}

void cell_number(SvgWriter& svg, double x, double y, double width, double height,
                 std::string_view text, Rgb colour) {
  svg.text(x + width / 2.0, y + height / 2.0 + cell_number_font * 0.35, cell_number_font, text,
           {{"text-anchor", "middle"}, {"fill", wants_dark_text(colour) ? "#000000" : "#ffffff"}});
}

std::vector<std::string> wrapped(std::string_view text, double font_size, double width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t blank = text.find(' ', at);
    std::string_view word = text.substr(at, blank == std::string_view::npos ? std::string_view::npos
                                                                            : blank - at);
    at = blank == std::string_view::npos ? text.size() : blank + 1;
    // Doubled, leading and trailing blanks give empty words; skipping them leaves single blanks
    // between words.
    if (word.empty()) continue;
    const std::string joined = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (text_width(joined, font_size) <= width) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    // The move above leaves the string in an unspecified state, so it is emptied before it is used
    // again.
    line.clear();
    // A word wider than a line: as much of it as fits on each.
    while (text_width(word, font_size) > width) {
      const std::size_t cut = fitting_bytes(word, font_size, width);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    // The rest of a broken word opens the next line, and following words may still join it.
    line = std::string(word);
  }
  // An empty text gives one empty line, so callers can rely on at least one.
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  // No word alone on the last line where the line before can give it one
  // more: "weighting option" and "0", not "weighting option 0" broken at
  // its last blank.
  if (lines.size() >= 2 && lines.back().find(' ') == std::string::npos) {
    std::string& before = lines[lines.size() - 2];
    const std::size_t blank = before.rfind(' ');
    // A line of one word has none to spare: moving it would leave that line empty.
    const std::string moved = blank == std::string::npos ? "" : before.substr(blank + 1) + " " + lines.back();
    if (!moved.empty() && text_width(moved, font_size) <= width) {
      lines.back() = moved;
      before.resize(blank);
    }
  }
  return lines;
}

double key_width(const ColourKey& key) {
  const double notes = notes_width(key);
  // From left to right as draw_key places them: bar, gap, tick labels, gap, notes. With labels 20
  // wide and notes 50, that is 16 + 6 + 20 + 8 + 50 = 100.
  const double right = key_bar_width + 6.0 + tick_labels_width(key) + (notes > 0.0 ? 8.0 + notes : 0.0);
  return std::max(right, text_width(key.title, key.font_size) * bold_width);
}

double key_title_height(const ColourKey& key) { return key.font_size + 8.0; }

void draw_key(SvgWriter& svg, const ColourKey& key, double x, double y, double bar_height) {
  const std::vector<Tick>& ticks = key.scale.ticks;
  svg.open("g", {{"id", "legend"}});
  svg.text(x, y + key.font_size, key.font_size, key.title, {{"font-weight", "bold"}});
  const double top = y + key_title_height(key);
  // Without ticks there is no range to colour, and front() and back() below need at least one. The
  // group must still be closed.
  if (ticks.empty()) {
    frame(svg, x, top, key_bar_width, bar_height);
    svg.close();
    return;
  }
  const double low = ticks.front().value, high = ticks.back().value;
  // A single tick gives no range; the span of 1 avoids a division by zero and puts that tick at
  // the top.
  const double span = high > low ? high - low : 1.0;
  // Band s, from the top down, takes the colour of the value at its middle.
  for (int s = 0; s < key_bands; ++s) {
    // With ticks from 0 to 64, the top band takes the colour of 63.5 and the bottom one that of
    // 0.5.
    const double value = high - span * (static_cast<double>(s) + 0.5) / key_bands;
    // The extra 0.3 lets each band reach under the next, so no hairline gaps show between them.
    svg.rect(x, top + bar_height * s / key_bands, key_bar_width, bar_height / key_bands + 0.3,
             hex_colour(key.colour(value)));
  }
  // Drawn after the bands, which would otherwise cover the inner half of its stroke.
  frame(svg, x, top, key_bar_width, bar_height);
  const double label_x = x + key_bar_width + 6.0;
  for (const Tick& tick : ticks) {
    // The highest value stands at the top: with ticks from 0 to 10 and a bar 200 tall, 4 is marked
    // 120 below it.
    const double tick_y = top + bar_height * (high - tick.value) / span;
    svg.line(x + key_bar_width, tick_y, x + key_bar_width + 4.0, tick_y, {{"stroke", "#606060"}});
    svg.text(label_x, tick_y + key.font_size * 0.35, key.font_size, tick.label);
  }
  const double note_x = label_x + tick_labels_width(key) + 8.0;
  if (!key.top_note.empty()) {
    svg.text(note_x, top + key.font_size * 0.35, key.font_size, key.top_note,
             {{"fill", "#404040"}});
  }
  if (!key.foot_note.empty()) {
    svg.text(note_x, top + bar_height + key.font_size * 0.35, key.font_size, key.foot_note,
             {{"fill", "#404040"}});
  }
  svg.close();
}

}  // namespace tools
