// When the title's hint shows: quiet time at the start-up title only.
#include <gtest/gtest.h>

#include "platform/machine/machine.h"
#include "platform/present/title_hint.h"

namespace platform::present {
namespace {

// Calls title_hint_shows with made-up times on a fresh Machine, so no test waits for a real clock.
// The TitleHint carries the quiet time from one call to the next, so each case needs its own, and
// calls must go forward in time.
constexpr uint64_t k_quiet = k_title_hint_quiet_ms;

Machine at_title() {
  Machine m;
  m.phase = Phase::title;
  return m;
}

TEST(TitleHint, shows_after_the_quiet_time_and_input_of_any_kind_starts_it_again) {
  struct Case {
    const char* input;
    void (*deliver)(Machine&);
  };
  const Case cases[] = {
      {"a move", [](Machine& m) { m.mouse.host_move_to(10, 20); }},
      {"a left press", [](Machine& m) { m.mouse.host_button(0, true); }},
      {"a right release", [](Machine& m) {
         // Both events land before the next call, when the button is up again, so looking only at
         // the buttons held then would miss them.
         m.mouse.host_button(1, true);
         m.mouse.host_button(1, false);
       }},
  };
  for (const Case& c : cases) {
    Machine m = at_title();
    TitleHint h;
    EXPECT_FALSE(title_hint_shows(h, m, 1000)) << c.input;
    EXPECT_FALSE(title_hint_shows(h, m, 1000 + k_quiet - 1)) << c.input;
    EXPECT_TRUE(title_hint_shows(h, m, 1000 + k_quiet)) << c.input;
    c.deliver(m);
    // The input carries no time of its own: the quiet time starts again at this call, which first
    // sees it, so the hint is due k_quiet later, at 2000 + 2 * k_quiet.
    EXPECT_FALSE(title_hint_shows(h, m, 2000 + k_quiet)) << c.input;
    EXPECT_FALSE(title_hint_shows(h, m, 2000 + 2 * k_quiet - 1)) << c.input;
    EXPECT_TRUE(title_hint_shows(h, m, 2000 + 2 * k_quiet)) << c.input;
  }
}

TEST(TitleHint, only_the_start_up_title_with_no_key_waiting_has_it) {
  struct Case {
    const char* moment;
    Phase phase;
    uint64_t safe_points;
    bool key_waiting;
    bool shows;
  };
  // The first and last rows differ only in safe_points: the title phase alone is not enough.
  const Case cases[] = {
      {"the start-up title", Phase::title, 0, false, true},
      {"the key that ends it, not yet read", Phase::title, 0, true, false},
      {"a start-up prompt (no fonts)", Phase::starting, 0, false, false},
      {"the main loop", Phase::main_loop, 1, false, false},
      {"the title again by F2", Phase::title, 3, false, false},
  };
  for (const Case& c : cases) {
    Machine m;
    m.phase = c.phase;
    m.safe_points = c.safe_points;
    if (c.key_waiting) m.console.push_char('r');
    TitleHint h;
    // Starts the quiet time at 0; by the next call it has long passed, so a false there comes from
    // the row's own state.
    title_hint_shows(h, m, 0);
    EXPECT_EQ(title_hint_shows(h, m, 10 * k_quiet), c.shows) << c.moment;
  }
}

}  // namespace
}  // namespace platform::present
