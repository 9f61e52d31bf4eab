// Script pieces shared by the text tool and the font, size and vector dialog scenarios.
#pragma once

#include <string>
#include <vector>

#include "commands_support.h"
#include "harness.h"
#include "workspace_support.h"

namespace e2e::text {

// Title ended; tool 5 draws a filled rectangle in colour 9 from (150, 150) to its mirror corner
// (588, 334), so that every save-under and strip has something to put back; then the drawing
// colour becomes 14.
inline std::string with_background() {
  return workspace::after_title() + "key R\nwait 300ms\n" + workspace::click(150, 150) +
         "wait 300ms\n" + workspace::pick(14);
}
inline constexpr int k_background_color = 9;
inline constexpr int k_text_color = 14;

// The text tool chosen by its "A" button (which leaves font 3 at size 8, 30 pixels high).
inline std::string text_tool() { return workspace::tool(8); }
inline constexpr int k_text_tool_height = 30;

// Text entry started by a press at (x, y); the mouse stays there.
inline std::string enter_at(int x, int y) { return workspace::click(x, y); }

inline std::string keys(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += "key " + n + "\n";
  return s;
}

inline std::string repeat(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// A pause long enough for every waiting key and every dialog to be drawn.
inline constexpr const char* k_settle = "wait 2s\n";

// The strip's boxes, pressed well inside.
inline std::string open_fonts(const char* button = "left") { return workspace::click(175, 20, button) + k_settle; }
inline std::string open_sizes(const char* button = "left") { return workspace::click(280, 20, button) + k_settle; }
inline std::string open_vectors(const char* button = "left") { return workspace::click(400, 20, button) + k_settle; }

// Tones near `hz` in the audio log.
inline int count_tones(const std::vector<AudioEntry>& audio, double hz) {
  int n = 0;
  for (const AudioEntry& a : audio) n += commands::near_hz(a.hz, hz);
  return n;
}

}  // namespace e2e::text
