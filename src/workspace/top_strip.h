// The top strip of five labelled boxes above the drawing area, and which box a press is on. The
// dialogs behind the boxes are opened by dialogs::get_font_info.
#pragma once

#include <cstdint>

namespace workspace {

enum class StripBox { none, patterns, fonts, sizes, vectors, colors };

// Presses count on the strip above this y; only their x selects a box.
constexpr int16_t k_strip_press_bottom = 34;

// The box whose inside (its border left out) holds x; none on a border, in a gap or beyond.
StripBox strip_box_at(int16_t h);
// A press that the main loop gives to get_font_info: above the strip's press bottom and right of
// the "Patterns" box, on a border or in a gap too (which open nothing).
bool on_strip_dialogs(int16_t h, int16_t v);
// A press inside the "Patterns" box, which the main loop answers with the fill pattern editor.
bool on_patterns_box(int16_t h, int16_t v);

// Draws the strip over whatever lies there, with font 2 at size 5 and the text direction across
// left current and the view origin at the screen's top left. Always answers 1.
int16_t font_menu();

}  // namespace workspace
