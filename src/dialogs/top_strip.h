// The top strip of five labelled boxes, which box a press is on, and the dispatch of a press on it.
#pragma once

#include <cstdint>

namespace dialogs {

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

int16_t font_menu();
void get_font_info(int16_t h, int16_t v);

}  // namespace dialogs
