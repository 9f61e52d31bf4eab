// The overlay over the presented frame: what it shows over time, and how it is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/graphics/present.h"
#include "platform/present/overlay.h"

namespace platform::present {
namespace {

// Gives an Overlay messages, the host-key list and a hint at times chosen by the test, then checks
// what it holds, when it next expires and which pixels it paints. The overlay has no clock of its
// own: each timed call is told the time, and items go only when overlay_expire is called. A
// changed generation means that the picture must be presented again. The drawing tests compare
// frames from before and after.
std::vector<std::string> lines_of(const Overlay& o) { return overlay_message_lines(o); }

TEST(Overlay, a_message_shows_for_its_time_and_the_backend_learns_when_it_ends) {
  Overlay o;
  EXPECT_TRUE(overlay_empty(o));
  EXPECT_EQ(overlay_next_expiry_ms(o), std::nullopt);
  overlay_say(o, "Saved quorlith-1.png", 1000);
  const uint64_t shown = o.generation;
  EXPECT_FALSE(overlay_empty(o));
  EXPECT_EQ(overlay_next_expiry_ms(o), 1000 + k_message_ms);
  // The end time itself counts as expired; one millisecond earlier nothing happens and the
  // generation must stay the same.
  EXPECT_FALSE(overlay_expire(o, 1000 + k_message_ms - 1));
  EXPECT_EQ(o.generation, shown);  // nothing to present again
  EXPECT_TRUE(overlay_expire(o, 1000 + k_message_ms));
  EXPECT_NE(o.generation, shown);
  EXPECT_TRUE(overlay_empty(o));
  EXPECT_EQ(overlay_next_expiry_ms(o), std::nullopt);
}

TEST(Overlay, messages_stack_newest_last_repeat_once_and_the_oldest_give_way) {
  Overlay o;
  overlay_say(o, "Nothing to undo", 0);
  overlay_say(o, "Saved a.png", 100);
  overlay_say(o, "Nothing to undo", 200);  // again: once, at the bottom, for its full time
  EXPECT_EQ(lines_of(o), (std::vector<std::string>{"Saved a.png", "Nothing to undo"}));
  // Only the message from 100 is due. The repeated one now runs from 200, not from its first
  // showing at 0.
  overlay_expire(o, 100 + k_message_ms);
  EXPECT_EQ(lines_of(o), (std::vector<std::string>{"Nothing to undo"}));

  Overlay many;
  // Two more than fit, so m0 and m1 are pushed out and m2 becomes the oldest line.
  for (int i = 0; i < static_cast<int>(k_max_messages) + 2; ++i) overlay_say(many, "m" + std::to_string(i), 0);
  std::vector<std::string> newest;
  for (int i = 2; i < static_cast<int>(k_max_messages) + 2; ++i) newest.push_back("m" + std::to_string(i));
  EXPECT_EQ(lines_of(many), newest);
}

TEST(Overlay, long_messages_wrap_at_spaces_and_a_word_longer_than_a_line_is_cut) {
  struct Case {
    std::string text;
    std::vector<size_t> line_lengths;
  };
  const std::string path = "/home/someone/Pictures/Quorlith/quorlith-2026-12-21-012345.png";
  // The path is 62 characters without a space. After the 26 characters of "Cannot save the drawing
  // in" it would need 89, so it starts a new line, where ": No space" still fits and makes 72. The
  // unbroken run of x has no space to break at and is cut at the full width, and a line break in
  // the text always ends a line.
  const Case cases[] = {
      {"Saved " + path, {6 + path.size()}},
      {"Cannot save the drawing in " + path + ": No space left on device", {26, path.size() + 10, 14}},
      {std::string(k_line_chars * 2 + 3, 'x'), {k_line_chars, k_line_chars, 3}},
      {"two\nlines", {3, 5}},
  };
  for (const Case& c : cases) {
    Overlay o;
    overlay_say(o, c.text, 0);
    std::vector<size_t> lengths;
    std::string joined;
    for (const std::string& l : lines_of(o)) {
      lengths.push_back(l.size());
      EXPECT_LE(l.size(), k_line_chars) << c.text;
      joined += l;
    }
    // The exact lengths also show that the space at a break is not left on either line.
    EXPECT_EQ(lengths, c.line_lengths) << c.text;
    // Nothing of the text is lost but the spaces and line breaks it was cut at.
    std::string squeezed;
    for (char ch : c.text) if (ch != ' ' && ch != '\n') squeezed += ch;
    std::string joined_squeezed;
    for (char ch : joined) if (ch != ' ') joined_squeezed += ch;
    EXPECT_EQ(joined_squeezed, squeezed) << c.text;
  }
}

TEST(Overlay, the_host_keys_show_until_ctrl_f1_again_or_their_time_is_up) {
  Overlay o;
  overlay_toggle_host_keys(o, 500);
  EXPECT_FALSE(overlay_empty(o));
  EXPECT_EQ(overlay_next_expiry_ms(o), 500 + k_host_keys_ms);
  // A second toggle before the time is up closes the list; the third, at 700, opens it with its
  // full time again.
  overlay_toggle_host_keys(o, 600);
  EXPECT_TRUE(overlay_empty(o));
  overlay_toggle_host_keys(o, 700);
  EXPECT_TRUE(overlay_expire(o, 700 + k_host_keys_ms));
  EXPECT_TRUE(overlay_empty(o));
  // The hint is untimed: the backend takes it away.
  overlay_show_hint(o, true);
  EXPECT_EQ(overlay_next_expiry_ms(o), std::nullopt);
  EXPECT_FALSE(overlay_expire(o, 1u << 30));
  EXPECT_FALSE(overlay_empty(o));
  const uint64_t g = o.generation;
  // Asking for what is already shown must not change the generation, or the backend would present
  // the same picture again.
  overlay_show_hint(o, true);
  EXPECT_EQ(o.generation, g);
  overlay_show_hint(o, false);
  EXPECT_TRUE(overlay_empty(o));
}

TEST(Overlay, the_host_key_list_names_every_host_key) {
  std::string all;
  // The line break keeps a key name from being matched across the end of one entry and the start
  // of the next.
  for (std::string_view l : host_key_lines()) all += std::string(l) + "\n";
  for (const char* key : {"Ctrl+S", "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z", "Ctrl+F5", "Ctrl+F6", "Ctrl+Alt+F5",
                          "Ctrl+Shift+F5", "Ctrl+F7", "Ctrl+F8", "Alt+Enter", "Ctrl+F1"}) {
    EXPECT_NE(all.find(key), std::string::npos) << key;
  }
  for (std::string_view l : host_key_lines()) EXPECT_LE(l.size(), k_line_chars) << l;
  for (bool taps : {false, true}) {
    // Both variants of the hint must fit the width that messages are wrapped to.
    for (std::string_view l : title_hint_lines(taps)) EXPECT_LE(l.size(), k_line_chars) << l;
  }
}

// A frame of a picture with every grey level, so that darkening and drawing both show.
struct Frame {
  std::vector<uint32_t> px;
  Frame() {
    px.resize(static_cast<size_t>(k_screen_width) * k_screen_height);
    for (size_t i = 0; i < px.size(); ++i) {
      // 7 and 256 share no factor, so any 256 pixels in a row take each grey level once.
      const uint32_t v = static_cast<uint32_t>(i * 7) & 0xFF;
      px[i] = 0xFF000000u | v << 16 | v << 8 | v;
    }
  }
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * k_screen_width + x]; }
};

// The rows of the frame where `changed` finds a pixel that differs.
std::pair<int, int> changed_rows(const Frame& before, const Frame& after) {
  // Both rows are inclusive, and both stay -1 when the frames are equal.
  int first = -1, last = -1;
  for (int y = 0; y < k_screen_height; ++y) {
    for (int x = 0; x < k_screen_width; ++x) {
      if (before.at(x, y) != after.at(x, y)) {
        if (first < 0) first = y;
        last = y;
        // One differing pixel settles the row, so this leaves only the inner loop.
        break;
      }
    }
  }
  return {first, last};
}

TEST(OverlayDrawing, an_empty_overlay_leaves_the_frame_as_it_was) {
  Frame before, after;
  Overlay o;
  draw_overlay(o, after.px);
  EXPECT_EQ(after.px, before.px);
  // An expired message must leave no trace either, not even an empty box.
  overlay_say(o, "gone", 0);
  overlay_expire(o, k_message_ms);
  draw_overlay(o, after.px);
  EXPECT_EQ(after.px, before.px);
}

TEST(OverlayDrawing, a_message_is_the_cell_font_in_a_dark_box_above_the_colour_bar) {
  Frame before, after;
  Overlay o;
  overlay_say(o, "Saved", 0);
  draw_overlay(o, after.px);
  const auto [top, bottom] = changed_rows(before, after);
  EXPECT_EQ(bottom, 435);  // the colour bar below stays clear
  // The box is one text row with a margin of 8 above and below, ending just before row 436.
  EXPECT_EQ(top, 436 - k_cell_height - 16);
  // Centred: a box of five letters and two margins of 8.
  const int box_w = 5 * k_cell_width + 16;
  const int box_x = (k_screen_width - box_w) / 2;
  // Row 430 lies in the bottom margin, below the letters, so these three pixels test the box's
  // sides alone: the last one outside on the left, the first one inside, and the first one outside
  // on the right.
  EXPECT_EQ(after.at(box_x - 1, 430), before.at(box_x - 1, 430));
  EXPECT_NE(after.at(box_x, 430), before.at(box_x, 430));
  EXPECT_EQ(after.at(box_x + box_w, 430), before.at(box_x + box_w, 430));
  // Each letter's pixels exactly, the rest of its cell the picture darkened to a quarter.
  const int text_x = box_x + 8, text_y = top + 8;
  for (int i = 0; i < 5; ++i) {
    const auto glyph = cell_glyph(static_cast<uint8_t>("Saved"[i]));
    for (int row = 0; row < k_cell_height; ++row) {
      for (int col = 0; col < k_cell_width; ++col) {
        const int x = text_x + i * k_cell_width + col, y = text_y + row;
        // A glyph has one byte per row, with its highest bit as the leftmost pixel.
        const bool ink = (glyph[static_cast<size_t>(row)] & (0x80 >> col)) != 0;
        // All channels are shifted at once, and the mask removes the two bits that each receives
        // from its neighbour. Grey 0xC8 becomes 0x32, and full alpha is put back.
        const uint32_t dark = 0xFF000000u | ((before.at(x, y) >> 2) & 0x3F3F3Fu);
        ASSERT_EQ(after.at(x, y), ink ? 0xFFE0E0E0u : dark) << "letter " << i << " at " << col << "," << row;
      }
    }
  }
}

TEST(OverlayDrawing, hint_host_keys_and_messages_stack_without_overlapping) {
  Overlay o;
  overlay_show_hint(o, true);
  Frame plain, hint;
  draw_overlay(o, hint.px);
  const auto [hint_top, hint_bottom] = changed_rows(plain, hint);
  EXPECT_EQ(hint_top, 48);  // under the title's band
  overlay_toggle_host_keys(o, 0);
  Frame keys;
  draw_overlay(o, keys.px);
  // Compared with the frame that already has the hint, so only the rows added by the key list are
  // found.
  const auto [keys_top, keys_bottom] = changed_rows(hint, keys);
  EXPECT_GT(keys_top, hint_bottom);
  for (int i = 0; i < 30; ++i) overlay_say(o, std::string(k_line_chars, 'm'), 0);
  Frame all;
  draw_overlay(o, all.px);
  const auto [messages_top, messages_bottom] = changed_rows(keys, all);
  EXPECT_GT(messages_top, keys_bottom);
  EXPECT_EQ(messages_bottom, 435);
}

}  // namespace
}  // namespace platform::present
