// The overlay: the host's messages, the list of host keys and the title's hint, drawn by the window
// and the page over a presented frame (a copy for the host's eyes), never into the emulated screen,
// so never into screenshots, videos or saved files either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::present {

// How long a message shows; the host keys show until Ctrl+F1 again, or this long.
inline constexpr uint64_t k_message_ms = 4000;
inline constexpr uint64_t k_host_keys_ms = 20000;
// The newest messages kept at once; an older one gives way.
inline constexpr size_t k_max_messages = 4;
// Characters of 8 pixels a line, so that a line with its margins stays on the 640-pixel frame.
inline constexpr size_t k_line_chars = 76;

struct OverlayMessage {
  std::string text;
  uint64_t until_ms = 0;
};

// A replay's bar along the bottom of the frame: how far it has played, and a line saying where.
struct ReplayBar {
  double fraction = 0.0;  // 0 to 1
  std::string text;
  bool operator==(const ReplayBar&) const = default;
};

// Times are milliseconds of whichever clock the backend keeps (the window's steady clock, the
// page's clock); only their differences count.
struct Overlay {
  std::vector<OverlayMessage> messages;  // oldest first
  uint64_t host_keys_until_ms = 0;       // 0: not shown
  bool hint_shown = false;
  bool hint_mentions_taps = false;       // the page: a tap ends the title as well
  std::optional<ReplayBar> bar;          // while a replay shows
  uint64_t generation = 0;               // changes whenever what the overlay shows changes
};

// Shows a message for k_message_ms; the same text again shows once, for longer.
void overlay_say(Overlay& o, std::string_view text, uint64_t now_ms);
// Ctrl+F1: shows the host keys, or hides them when they show.
void overlay_toggle_host_keys(Overlay& o, uint64_t now_ms);
// The title's hint that a key starts the program, on or off.
void overlay_show_hint(Overlay& o, bool shown);
// The replay's bar as it stands now, or none.
void overlay_show_bar(Overlay& o, std::optional<ReplayBar> bar);
// Takes away what has shown long enough at now_ms; true when anything went.
bool overlay_expire(Overlay& o, uint64_t now_ms);
// When the next timed part ends (so that a waiting backend wakes then), or none.
std::optional<uint64_t> overlay_next_expiry_ms(const Overlay& o);
bool overlay_empty(const Overlay& o);

// The lines each part shows, as drawn (long messages wrapped at spaces into k_line_chars).
std::vector<std::string> overlay_message_lines(const Overlay& o);
std::span<const std::string_view> host_key_lines();
std::span<const std::string_view> title_hint_lines(bool taps);

// Draws the overlay into a 640x480 frame of 32-bit pixels with 8-bit channels in either byte order
// (it uses greys only): translucent dark boxes with the program's 8x16 text cell letters, the hint
// under the title's band, the host keys below it and the messages at the bottom of the drawing
// area, the replay's bar at the frame's foot. An empty overlay draws nothing.
void draw_overlay(const Overlay& o, std::span<uint32_t> frame);

}  // namespace platform::present
