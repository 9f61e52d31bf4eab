// The graphics library's state: framebuffer, palette and the current drawing settings.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics/graphics.h"

namespace platform {

// One byte a pixel, one palette index each; rows of 640.
//
// Beside the pixels, host-side bookkeeping that is no part of the emulated PC: which rows
// changed when. Each change is numbered one past the last (all of one primitive's alike); a row
// holds the number of its latest.
// Whoever keeps a copy of the screen (undo, the session a save keeps) notes `changes` when it
// copies and later compares or copies only the rows changed since (changed_since). The
// library's primitives write through raw_row and mark a row only when they changed one of its
// pixels (a figure drawn again over itself marks nothing); any other writer takes the row with
// row(), which marks it whatever it writes, or marks what it wrote itself.
struct alignas(64) Framebuffer {
  std::array<uint8_t, k_screen_width * k_screen_height> pixels{};
  std::array<uint64_t, k_screen_height> row_changes{};  // each row's latest change
  uint64_t changes = 0;                                 // the latest change's number

  // The row, to write into: marked as changed.
  uint8_t* row(int y) {
    mark_changed(y);
    return raw_row(y);
  }
  const uint8_t* row(int y) const { return pixels.data() + y * k_screen_width; }
  // The row, to write into unmarked: the writer marks it if it changes a pixel.
  uint8_t* raw_row(int y) { return pixels.data() + y * k_screen_width; }

  void mark_changed(int y) { row_changes[static_cast<size_t>(y)] = ++changes; }
  void mark_changed(int y0, int y1) {
    ++changes;
    for (int y = y0; y <= y1; ++y) row_changes[static_cast<size_t>(y)] = changes;
  }
  void mark_all_changed() { mark_changed(0, k_screen_height - 1); }
  // Marks row y as changed by a primitive that numbers all its changes alike, one past
  // `changes` when it began: a pixel at a time, nothing is counted up.
  void mark_changed_as(int y, uint64_t number) {
    row_changes[static_cast<size_t>(y)] = number;
    if (changes < number) changes = number;
  }
  // Whether row y may have changed since `changes` was `since`.
  bool changed_since(int y, uint64_t since) const { return row_changes[static_cast<size_t>(y)] > since; }
};

// The current drawing settings, as setting the graphics mode leaves them. A session snapshot
// carries them whole (platform/session/snapshot.cpp names each one).
struct DrawingSettings {
  uint8_t color = 15;
  xycoord origin{};        // physical position of view (0, 0)
  xycoord position{};      // current position, view coordinates
  uint16_t linestyle = 0xFFFF;
  bool fill_solid = true;
  FillMask fillmask{};
  rccoord text_position{};
  uint8_t text_color = 15;
};

struct GraphicsState {
  bool graphics_mode = false;
  Framebuffer fb;
  std::array<uint32_t, 16> palette = k_default_palette;
  // Bumped on every change of the framebuffer or palette, so a backend presents only when needed.
  uint64_t frame_generation = 0;
  uint64_t palette_generation = 0;
  DrawingSettings settings;
};

}  // namespace platform
