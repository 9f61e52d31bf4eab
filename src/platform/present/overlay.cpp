// The overlay's state over time and its drawing over a presented frame.
#include "platform/present/overlay.h"

#include <algorithm>
#include <array>

#include "platform/graphics/graphics.h"
#include "platform/graphics/present.h"

namespace platform::present {

namespace {

constexpr std::array<std::string_view, 13> k_host_keys = {
    "Host keys (they never reach the program)",
    "Ctrl+S                       save the drawing",
    "Ctrl+Shift+S                 save it without its making",
    "Ctrl+Z                       undo",
    "Ctrl+Y, Ctrl+Shift+Z         redo",
    "Ctrl+F5                      screenshot",
    "Ctrl+F6                      record the sound on/off",
    "Ctrl+Shift+F5, Ctrl+Alt+F5   record the screen on/off",
    "Ctrl+F7                      the input so far as a script",
    "Ctrl+F8                      the time-lapse of the drawing so far",
    "Alt+Enter                    fullscreen on/off",
    "Ctrl+F1                      this list on/off",
    "Ctrl+Alt alone               the keyboard to the desktop and back",
};

// A new drawing starts with the lined rectangle, so "r" at the title starts it and changes
// nothing there: every other key is a command too (or refused with the warble). A resumed drawing
// gets the key after it is back, so the hint says what r picks rather than that it is harmless.
constexpr std::array<std::string_view, 2> k_title_hint = {
    "A key ends the title and starts the program, which reads it as a command:",
    "press r, which picks the lined rectangle, a new drawing's first tool.",
};
// The page ends the title on a tap too, with keys that change nothing (command_bar.js).
constexpr std::array<std::string_view, 3> k_title_hint_with_taps = {
    "A key or a tap on a touch screen ends the title and starts the program. It",
    "reads the key as a command: press r, which picks the lined rectangle, a",
    "new drawing's first tool. A tap ends it and changes nothing.",
};

// A box's inside is the picture at a quarter of its brightness, its edge light grey.
constexpr uint32_t k_edge = 0xFFA0A0A0u;
constexpr uint32_t k_heading = 0xFFFFFFFFu;
constexpr uint32_t k_text = 0xFFE0E0E0u;
constexpr int k_margin = 8;         // between a box's edge and its text
constexpr int k_top = 48;           // the first box's top: under the title's band and the top strip
constexpr int k_bottom = 436;       // the last box's bottom: above the colour bar
constexpr int k_gap = 4;            // between boxes

void bump(Overlay& o) { ++o.generation; }

// Splits `text` into lines of at most k_line_chars, at spaces where there are any.
void wrap(std::string_view text, std::vector<std::string>& lines) {
  while (text.size() > k_line_chars) {
    size_t cut = text.rfind(' ', k_line_chars);
    if (cut == std::string_view::npos || cut == 0) cut = k_line_chars;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  lines.emplace_back(text);
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// A box round `count` lines of at most `chars` characters, centred across the frame.
Box box_for(size_t chars, size_t count, int top) {
  Box b;
  b.w = static_cast<int>(std::min(chars, k_line_chars)) * k_cell_width + 2 * k_margin;
  b.h = static_cast<int>(count) * k_cell_height + 2 * k_margin;
  b.x = (k_screen_width - b.w) / 2;
  b.y = top;
  return b;
}

// Clipped to the frame once; each row's inside is one plain loop that the compiler vectorises.
void darken(std::span<uint32_t> frame, const Box& b) {
  const int x0 = std::max(0, b.x), x1 = std::min(k_screen_width, b.x + b.w);
  const int y0 = std::max(0, b.y), y1 = std::min(k_screen_height, b.y + b.h);
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = frame.data() + static_cast<size_t>(y) * k_screen_width;
    if (y == b.y || y == b.y + b.h - 1) {
      std::fill(row + x0, row + x1, k_edge);
      continue;
    }
    for (int x = x0; x < x1; ++x) row[x] = 0xFF000000u | ((row[x] >> 2) & 0x003F3F3Fu);
    if (b.x == x0) row[x0] = k_edge;
    if (b.x + b.w == x1) row[x1 - 1] = k_edge;
  }
}

// Characters beyond ASCII (messages are ASCII already: the host escapes what the user typed) as '?'.
// A letter that would not lie wholly on the frame is left out (the boxes keep them all on it).
void draw_text(std::span<uint32_t> frame, int x, int y, std::string_view text, uint32_t colour) {
  if (y < 0 || y + k_cell_height > k_screen_height) return;
  for (char ch : text.substr(0, k_line_chars)) {
    const auto code = static_cast<uint8_t>(ch);
    if (code != ' ' && x >= 0 && x + k_cell_width <= k_screen_width) {
      const std::span<const uint8_t, 16> glyph = cell_glyph(code > 0x20 && code < 0x7F ? code : '?');
      uint32_t* cell = frame.data() + static_cast<size_t>(y) * k_screen_width + x;
      for (int row = 0; row < k_cell_height; ++row, cell += k_screen_width) {
        const unsigned bits = glyph[static_cast<size_t>(row)];
        if (bits == 0) continue;
        for (int col = 0; col < k_cell_width; ++col) cell[col] = ((bits << col) & 0x80u) != 0 ? colour : cell[col];
      }
    }
    x += k_cell_width;
  }
}

template <typename Lines>
size_t widest(const Lines& lines) {
  size_t w = 0;
  for (const auto& l : lines) w = std::max(w, std::string_view(l).size());
  return w;
}

// Draws a box of lines with its top at `top`; the first line in the heading's white when asked.
template <typename Lines>
int draw_box(std::span<uint32_t> frame, const Lines& lines, int top, bool heading) {
  const Box b = box_for(widest(lines), lines.size(), top);
  darken(frame, b);
  int y = b.y + k_margin;
  bool first = true;
  for (const auto& l : lines) {
    draw_text(frame, b.x + k_margin, y, l, first && heading ? k_heading : k_text);
    first = false;
    y += k_cell_height;
  }
  return b.y + b.h;
}

}  // namespace

void overlay_say(Overlay& o, std::string_view text, uint64_t now_ms) {
  std::erase_if(o.messages, [&](const OverlayMessage& m) { return m.text == text; });
  o.messages.push_back({std::string(text), now_ms + k_message_ms});
  if (o.messages.size() > k_max_messages) o.messages.erase(o.messages.begin());
  bump(o);
}

void overlay_toggle_host_keys(Overlay& o, uint64_t now_ms) {
  o.host_keys_until_ms = o.host_keys_until_ms != 0 ? 0 : std::max<uint64_t>(1, now_ms + k_host_keys_ms);
  bump(o);
}

void overlay_show_hint(Overlay& o, bool shown) {
  if (o.hint_shown == shown) return;
  o.hint_shown = shown;
  bump(o);
}

void overlay_show_bar(Overlay& o, std::optional<ReplayBar> bar) {
  if (o.bar == bar) return;
  o.bar = std::move(bar);
  bump(o);
}

bool overlay_expire(Overlay& o, uint64_t now_ms) {
  const size_t before = o.messages.size();
  std::erase_if(o.messages, [&](const OverlayMessage& m) { return m.until_ms <= now_ms; });
  bool changed = o.messages.size() != before;
  if (o.host_keys_until_ms != 0 && o.host_keys_until_ms <= now_ms) {
    o.host_keys_until_ms = 0;
    changed = true;
  }
  if (changed) bump(o);
  return changed;
}

std::optional<uint64_t> overlay_next_expiry_ms(const Overlay& o) {
  std::optional<uint64_t> next;
  for (const OverlayMessage& m : o.messages) next = std::min(next.value_or(m.until_ms), m.until_ms);
  if (o.host_keys_until_ms != 0) next = std::min(next.value_or(o.host_keys_until_ms), o.host_keys_until_ms);
  return next;
}

bool overlay_empty(const Overlay& o) {
  return o.messages.empty() && o.host_keys_until_ms == 0 && !o.hint_shown && !o.bar;
}

std::vector<std::string> overlay_message_lines(const Overlay& o) {
  std::vector<std::string> lines;
  for (const OverlayMessage& m : o.messages) {
    size_t start = 0;
    // A message of several lines keeps them.
    for (size_t end; (end = m.text.find('\n', start)) != std::string::npos; start = end + 1) {
      wrap(std::string_view(m.text).substr(start, end - start), lines);
    }
    wrap(std::string_view(m.text).substr(start), lines);
  }
  return lines;
}

std::span<const std::string_view> host_key_lines() { return k_host_keys; }

std::span<const std::string_view> title_hint_lines(bool taps) {
  if (taps) return k_title_hint_with_taps;
  return k_title_hint;
}

namespace {

// The bar: a box across the frame's foot, its line of text over a track filled as far as played.
void draw_bar(const ReplayBar& bar, std::span<uint32_t> frame) {
  constexpr int k_track = 4;
  Box b;
  b.w = k_screen_width - 2 * k_gap;
  b.h = k_cell_height + k_track + 3 * k_margin / 2;
  b.x = k_gap;
  b.y = k_screen_height - k_gap - b.h;
  darken(frame, b);
  draw_text(frame, b.x + k_margin, b.y + k_margin / 2, bar.text, k_text);
  const int track_y = b.y + k_margin / 2 + k_cell_height + k_margin / 2;
  const int track_w = b.w - 2 * k_margin;
  const int filled = static_cast<int>(std::clamp(bar.fraction, 0.0, 1.0) * track_w + 0.5);
  for (int y = track_y; y < track_y + k_track; ++y) {
    uint32_t* row = frame.data() + static_cast<size_t>(y) * k_screen_width + b.x + k_margin;
    std::fill(row, row + filled, k_heading);
    std::fill(row + filled, row + track_w, k_edge & 0xFF606060u);
  }
}

}  // namespace

void draw_overlay(const Overlay& o, std::span<uint32_t> frame) {
  if (overlay_empty(o) || frame.size() < static_cast<size_t>(k_screen_width) * k_screen_height) return;
  if (o.bar) draw_bar(*o.bar, frame);
  int top = k_top;
  if (o.hint_shown) top = draw_box(frame, title_hint_lines(o.hint_mentions_taps), top, false) + k_gap;
  if (o.host_keys_until_ms != 0) top = draw_box(frame, host_key_lines(), top, true) + k_gap;
  std::vector<std::string> lines = overlay_message_lines(o);
  if (lines.empty()) return;
  // The newest lines, as many as fit below the other boxes.
  const size_t room = static_cast<size_t>(std::max(1, (k_bottom - top - 2 * k_margin) / k_cell_height));
  if (lines.size() > room) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(room));
  const int height = static_cast<int>(lines.size()) * k_cell_height + 2 * k_margin;
  draw_box(frame, lines, k_bottom - height, false);
}

}  // namespace platform::present
