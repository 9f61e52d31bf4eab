// The help pages seen from outside: the keys that open, turn and close them, the refused keys,
// the single-byte read of the last page, and the screen under the box put back exactly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Tool 5 and a filled rectangle that reaches under the help box, so that the save-under matters.
std::string with_figure_under_the_box() {
  return std::string(k_start) + "key R\nwait idle\nclick left 300 150\nwait idle\n";
}

// Which help page a screenshot shows: 0 when no help box is shown.
int help_page(const Screenshot& s) {
  if (s.indices.empty() || s.count(12, 156, 72, 350, 100) == 0) return 0;  // "Commands Help"
  const bool footer = s.count(13, 156, 360, 350, 395) > 0;                // "PGDN", "END"
  if (!footer) return 3;
  return s.count(1, 156, 176, 350, 340) > 0 ? 1 : 2;  // the function keys in text colour 1
}

struct Path {
  const char* open;
  std::vector<const char*> turns;
  const char* close;
};

TEST(HelpPages, each_page_opens_turns_and_closes_by_its_keys_and_the_screen_is_restored) {
  const std::vector<Path> paths = {
      {"h", {}, "Esc"},
      {"H", {}, "End"},
      {"F1", {"PgDn"}, "Esc"},
      {"h", {"PgDn"}, "End"},
      {"h", {"PgDn", "PgDn"}, "q"},
      {"F1", {"PgDn", "Down"}, "Enter"},
      {"H", {"PgDn", "Down"}, "Esc"},  // on the last page Esc closes as any key, and only closes
  };
  for (const Path& p : paths) {
    std::string script = with_figure_under_the_box() + "screenshot before.png\nkey " + p.open +
                         "\nwait idle\nscreenshot p0.png\nstate open.json\n";
    for (size_t i = 0; i < p.turns.size(); ++i)
      script += std::string("key ") + p.turns[i] + "\nwait idle\nscreenshot p" +
                std::to_string(i + 1) + ".png\n";
    script += std::string("key ") + p.close + "\nwait idle\nscreenshot after.png\nstate after.json\n";
    RunResult r = run_script(script);
    const std::string name = std::string(p.open) + " " + std::to_string(p.turns.size()) + " " + p.close;
    ASSERT_EQ(r.status, 0) << name << r.err;

    for (size_t i = 0; i <= p.turns.size(); ++i)
      EXPECT_EQ(help_page(shot_of(r, "p" + std::to_string(i) + ".png")), static_cast<int>(i) + 1)
          << name << " page " << i + 1;
    // The help leaves the cursor as the caller had it: shown.
    EXPECT_TRUE(state_of(r, "open.json")["cursor_shown"].boolean) << name;

    Screenshot before = shot_of(r, "before.png");
    EXPECT_GT(before.count(k_start_color, 150, 70, 355, 400), 1000) << name;
    EXPECT_EQ(differing(shot_of(r, "after.png"), before), 0) << name;
    // The closing key is the help's: no warble, no quit prompt, the tool and colour as before.
    EXPECT_EQ(count_warbles(r.audio), 0) << name;
    Json after = state_of(r, "after.json");
    EXPECT_EQ(after["type"].as_int(), code(Tool::filled_rectangle)) << name;
    EXPECT_EQ(after["esc_flag"].as_int(), 0) << name;
    EXPECT_EQ(after["current_color"].as_int(), k_start_color) << name;
  }
}

TEST(HelpPages, keys_a_page_does_not_handle_warble_and_leave_the_page_shown) {
  // Down does not turn the first page; on the second, Up and PgUp lead nowhere.
  RunResult r = run_script(with_figure_under_the_box() +
                           "key h\nwait idle\n"
                           "key Down\nwait idle\nkey Up\nwait idle\nkey q\nwait idle\n"
                           "key F1\nwait idle\nkey Enter\nwait idle\nscreenshot one.png\n"
                           "key PgDn\nwait idle\n"
                           "key Up\nwait idle\nkey PgUp\nwait idle\nkey h\nwait idle\n"
                           "screenshot two.png\nkey Esc\nwait idle\nstate after.json\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(help_page(shot_of(r, "one.png")), 1);
  EXPECT_EQ(help_page(shot_of(r, "two.png")), 2);
  EXPECT_EQ(count_warbles(r.audio), 8);
  EXPECT_EQ(state_of(r, "after.json")["type"].as_int(), code(Tool::filled_rectangle));
}

TEST(HelpPages, extended_key_on_the_last_page_closes_it_and_its_second_byte_is_the_next_command) {
  // Up is 0 then 0x48 "H": the 0 closes the help and "H" opens it again at the first page.
  RunResult up = run_script(with_figure_under_the_box() +
                            "screenshot before.png\nkey F1\nwait idle\nkey PgDn\nwait idle\n"
                            "key PgDn\nwait idle\nkey Up\nwait idle\nscreenshot again.png\n"
                            "key End\nwait idle\nscreenshot after.png\n");
  ASSERT_EQ(up.status, 0) << up.err;
  EXPECT_EQ(help_page(shot_of(up, "again.png")), 1);
  EXPECT_EQ(differing(shot_of(up, "after.png"), shot_of(up, "before.png")), 0);
  EXPECT_EQ(count_warbles(up.audio), 0);

  // F1 is 0 then 0x3B ";", which is no command: the help closes and ";" warbles.
  RunResult f1 = run_script(with_figure_under_the_box() +
                            "screenshot before.png\nkey h\nwait idle\nkey PgDn\nwait idle\n"
                            "key Down\nwait idle\nkey F1\nwait idle\nscreenshot after.png\n");
  ASSERT_EQ(f1.status, 0) << f1.err;
  EXPECT_EQ(differing(shot_of(f1, "after.png"), shot_of(f1, "before.png")), 0);
  EXPECT_EQ(count_warbles(f1.audio), 1);
}

// Each page's texts, fonts, colours and places, pinned as the box's pixels. The drawing area is
// empty, so that only the help box is compared.
TEST(HelpPages, each_page_shows_its_texts_in_their_fonts_colours_and_places) {
  RunResult r = run_script(after_title() +
                           "key h\nwait idle\nscreenshot p1.png\n"
                           "key PgDn\nwait idle\nscreenshot p2.png\n"
                           "key PgDn\nwait idle\nscreenshot p3.png\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* page : {"p1", "p2", "p3"}) {
    const Screenshot box = crop(shot_of(r, std::string(page) + ".png"), 150, 70, 355, 400);
    EXPECT_TRUE(compare_golden(std::string("help_page_") + page, box)) << page;
  }
}

}  // namespace
}  // namespace e2e
