// Script pieces shared by the brush scenarios: the brush shape dialog's cells, choosing a brush
// through it, and reading pixel sets back from a screenshot.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "workspace_support.h"

namespace e2e::brush {

using Pixels = std::set<std::pair<int, int>>;

// Opening the dialog saves and draws 400 x 200 pixels: give it time before the next event.
inline constexpr const char* k_open = "key Alt+F10\nwait 300ms\n";
inline constexpr const char* k_closed = "wait 300ms\n";

// The middle of the dialog's cell for `shape` (1..4 in row 1, 5..8 in row 2).
inline std::pair<int, int> cell_middle(int shape) {
  const int row = (shape - 1) / 4, column = (shape - 1) % 4;
  return {234 + 75 * column, 254 + 70 * row};
}

// Keys one after the other, each given a moment (beeps take three ticks; keys queue meanwhile).
inline std::string keys(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& k : names) s += "key " + k + "\nwait 30ms\n";
  return s;
}

// A dialog session: `inside` runs while it is open, then Enter closes it.
inline std::string dialog(const std::string& inside) { return k_open + inside + "key Enter\n" + k_closed; }

// The brush `shape` chosen with a press on its cell, and the size moved by `size_steps`
// (Ctrl+Right for positive, Ctrl+Left for negative).
inline std::string choose(int shape, int size_steps = 0) {
  const auto [x, y] = cell_middle(shape);
  std::string inside = "click left " + workspace::at(x, y) + "\nwait 50ms\n";
  for (int i = 0; i < size_steps; ++i) inside += keys({"Ctrl+Right"});
  for (int i = 0; i > size_steps; --i) inside += keys({"Ctrl+Left"});
  return dialog(inside);
}

// Pixels of `index` in the rectangle (corners inclusive).
inline Pixels pixels_of(const Screenshot& s, int index, int x1, int y1, int x2, int y2) {
  Pixels out;
  if (s.indices.empty()) return out;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (s.pixel(x, y) == index) out.insert({x, y});
  return out;
}

// What each stamp should cover around (x, y) at half-size s.
inline Pixels expected_stamp(int shape, int x, int y, int s) {
  Pixels p;
  switch (shape) {
    case 1: p = {{x, y}, {x + 1, y}, {x, y + 1}, {x - 1, y}, {x, y - 1}}; break;
    case 2:  // three 45-degree lines side by side, upper left to lower right
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k <= 2 * s; ++k) p.insert({x - s + i + k, y - s + k});
      break;
    case 3:  // the same from the upper right to the lower left
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k <= 2 * s; ++k) p.insert({x + s + i - k, y - s + k});
      break;
    case 5:
      for (int dy = -s; dy <= s; ++dy)
        for (int dx = -s; dx <= s; ++dx) p.insert({x + dx, y + dy});
      break;
    default: break;
  }
  return p;
}

// Beeps of `hz` in the audio log (a tone starting at that pitch).
inline int beeps(const std::vector<AudioEntry>& audio, double hz) {
  int n = 0;
  for (const AudioEntry& a : audio) n += a.hz > hz - 5 && a.hz < hz + 5;
  return n;
}

}  // namespace e2e::brush
