// The mouse driver of interrupt 0x33, driven through its registers and its host inputs.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/machine/mouse.h"

namespace {

using platform::MouseDriver;
using platform::Registers;

// Plays both sides of a MouseDriver: the program, which loads registers and raises the interrupt,
// and the host, which reports pointer moves, buttons and mickeys. The tests then check the
// returned registers and the driver's own fields. A register that a test does not pass goes in as
// 0, and the set handed back is the one the driver has written to. Functions 5, 6 and 0x0B clear
// what they report, so the order of calls within a test matters.
Registers call(MouseDriver& d, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
               uint16_t si = 0, uint16_t di = 0) {
  Registers r{ax, bx, cx, dx, si, di};
  d.interrupt(r);
  return r;
}

// Motion comes back as a 16-bit two's complement number: -20 arrives as 65516 and would not
// compare equal to -20 without this cast.
int16_t s(uint16_t v) { return static_cast<int16_t>(v); }

TEST(MouseDriver, reset_answers_installed_and_button_count_or_zero_without_driver) {
  struct Case {
    bool installed;
    uint16_t buttons;
    uint16_t ax, bx;
  };
  // With no driver both registers answer 0, even though the last row still sets two buttons.
  const Case cases[] = {{true, 2, 0xFFFF, 2}, {true, 3, 0xFFFF, 3}, {true, 1, 0xFFFF, 1}, {false, 2, 0, 0}};
  for (const Case& c : cases) {
    MouseDriver d;
    d.installed = c.installed;
    d.buttons = c.buttons;
    Registers r = call(d, 0);
    EXPECT_EQ(r.ax, c.ax) << c.installed << " " << c.buttons;
    EXPECT_EQ(r.bx, c.bx) << c.installed << " " << c.buttons;
  }
}

TEST(MouseDriver, reset_returns_to_the_start_state) {
  MouseDriver d;
  // Everything that reset must undo is disturbed first: the cursor is shown, both limits are
  // narrowed so that the cursor leaves the middle, a press and some motion are left unread, and a
  // conditional-off area covers the whole screen.
  call(d, 1);
  call(d, 7, 0, 100, 200);
  call(d, 8, 0, 50, 60);
  d.host_button(0, true);
  d.host_mickeys(13, 7);
  call(d, 0x10, 0, 0, 0, 639, 479);

  call(d, 0);
  EXPECT_FALSE(d.cursor_visible());
  // -1 is one step below visible, so a single show after a reset is enough.
  EXPECT_EQ(d.cursor_counter, -1);
  EXPECT_EQ(d.x, 320);
  EXPECT_EQ(d.y, 240);
  EXPECT_EQ(d.limits.x1, 0);
  EXPECT_EQ(d.limits.y1, 0);
  EXPECT_EQ(d.limits.x2, 639);
  EXPECT_EQ(d.limits.y2, 479);
  EXPECT_FALSE(d.condoff_active);
  // The 13 and 7 mickeys reported before the reset must not turn up in the first read after it.
  Registers motion = call(d, 0x0B);
  EXPECT_EQ(motion.cx, 0);
  EXPECT_EQ(motion.dx, 0);
  EXPECT_EQ(call(d, 5, 0).bx, 0) << "press count cleared";
  // Reset drops the counts but not the button state, because the host has not reported a release.
  EXPECT_EQ(call(d, 5, 0).ax, 1) << "the button is still held";
}

// Each letter is one call: h hides, s shows; the last column is whether the cursor shows after.
TEST(MouseDriver, show_raises_the_counter_up_to_visible_and_every_hide_needs_its_show) {
  struct Case {
    std::string calls;
    bool visible;
  };
  // The counter starts at -1 and stops at 0, its only visible value. "shh" goes 0, -1, -2, so one
  // show reaches just -1 and it takes two to see the cursor again. In "sssssh" the extra shows are
  // not saved up, so one hide still hides.
  const Case cases[] = {
      {"", false},     {"s", true},      {"ss", true},      {"ssh", false},   {"shh", false},
      {"shhs", false}, {"shhss", true},  {"shss", true},    {"shssh", false}, {"sssssh", false},
  };
  for (const Case& c : cases) {
    MouseDriver d;
    call(d, 0);
    for (char op : c.calls) call(d, op == 'h' ? 2 : 1);
    EXPECT_EQ(d.cursor_visible(), c.visible) << "calls: " << c.calls;
    EXPECT_LE(d.cursor_counter, 0);
  }
}

TEST(MouseDriver, status_reports_buttons_and_position) {
  MouseDriver d;
  call(d, 0);
  d.host_move_to(100, 200);
  d.host_button(0, true);
  d.host_button(1, true);
  Registers r = call(d, 3);
  // The buttons are a bit mask: button 0 adds 1 and button 1 adds 2, so both held read as 3 and
  // button 1 alone as 2.
  EXPECT_EQ(r.bx, 3);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 200);
  d.host_button(0, false);
  EXPECT_EQ(call(d, 3).bx, 2);
}

TEST(MouseDriver, press_and_release_counts_are_per_button_and_cleared_when_read) {
  MouseDriver d;
  call(d, 0);
  d.host_move_to(10, 20);
  d.host_button(0, true);
  d.host_button(0, true);  // no edge: not a second press
  d.host_button(0, false);
  d.host_move_to(30, 40);
  d.host_button(0, true);
  d.host_button(1, true);
  d.host_move_to(50, 60);
  d.host_button(1, false);

  // Button 0 went down at (10, 20) and again at (30, 40), which makes two presses with the second
  // position reported. ax carries the buttons held now, not those at the time of the press.
  Registers left = call(d, 5, 0);
  EXPECT_EQ(left.ax, 1) << "left held, right up";
  EXPECT_EQ(left.bx, 2);
  EXPECT_EQ(left.cx, 30);
  EXPECT_EQ(left.dx, 40);
  EXPECT_EQ(call(d, 5, 0).bx, 0) << "cleared by the read";
  EXPECT_EQ(call(d, 5, 0).cx, 30) << "the last press position stays";

  Registers right = call(d, 5, 1);
  EXPECT_EQ(right.bx, 1) << "the left read left the right count alone";
  EXPECT_EQ(right.cx, 30);
  EXPECT_EQ(call(d, 5, 1).bx, 0);

  // Releases have their own counts and positions, which the reads of function 5 above did not
  // touch. Button 0 came up before the move away from (10, 20), and button 1 only at (50, 60).
  Registers rel_left = call(d, 6, 0);
  EXPECT_EQ(rel_left.bx, 1);
  EXPECT_EQ(rel_left.cx, 10);
  EXPECT_EQ(rel_left.dx, 20);
  Registers rel_right = call(d, 6, 1);
  EXPECT_EQ(rel_right.bx, 1);
  EXPECT_EQ(rel_right.cx, 50);
  EXPECT_EQ(rel_right.dx, 60);
  EXPECT_EQ(call(d, 6, 1).bx, 0);

  // A button without any reported press answers a count of 0, while ax still gives the current
  // button state.
  Registers missing = call(d, 5, 2);
  EXPECT_EQ(missing.ax, 1);
  EXPECT_EQ(missing.bx, 0);
}

TEST(MouseDriver, motion_counts_one_mickey_per_pixel_across_and_two_down_and_clears_on_read) {
  MouseDriver d;
  call(d, 0);
  d.host_move_to(320, 240);  // from where the cursor is: no travel
  d.host_move_to(330, 235);
  d.host_move_to(300, 245);
  // Across: +10 then -30 makes -20. Down: -5 then +10 pixels, doubled to -10 and +20, makes 10.
  // The moves add up with their signs, so going back cancels earlier travel.
  Registers r = call(d, 0x0B);
  EXPECT_EQ(s(r.cx), -20);
  EXPECT_EQ(s(r.dx), 10);
  r = call(d, 0x0B);
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
}

TEST(MouseDriver, raw_mickeys_move_the_cursor_a_pixel_across_and_half_a_pixel_down) {
  MouseDriver d;
  call(d, 0);
  d.host_mickeys(5, 1);
  EXPECT_EQ(d.x, 325);
  EXPECT_EQ(d.y, 240) << "the odd mickey is kept";
  // The second mickey down joins the one kept from the report before, and the two make one whole
  // pixel.
  d.host_mickeys(-2, 1);
  EXPECT_EQ(d.x, 323);
  EXPECT_EQ(d.y, 241);
  // Halving rounds toward zero: -3 moves one pixel up and keeps -1. The next -1 completes the pair
  // and moves one more.
  d.host_mickeys(0, -3);
  EXPECT_EQ(d.y, 240);
  d.host_mickeys(0, -1);
  EXPECT_EQ(d.y, 239);
  // The counters hold raw mickeys, not pixels: 5 - 2 = 3 across and 1 + 1 - 3 - 1 = -2 down.
  Registers r = call(d, 0x0B);
  EXPECT_EQ(s(r.cx), 3);
  EXPECT_EQ(s(r.dx), -2);
}

TEST(MouseDriver, limits_swap_when_reversed_and_clamp_every_way_of_moving) {
  MouseDriver d;
  call(d, 0);
  call(d, 7, 0, 632, 10);
  call(d, 8, 0, 10, 470);
  EXPECT_EQ(d.limits.x1, 10);
  EXPECT_EQ(d.limits.x2, 632);
  EXPECT_EQ(d.x, 320) << "inside the new limits: unmoved";

  // Function 4 places the cursor for the program, and the limits hold it too: (0, 479) becomes
  // (10, 470).
  call(d, 4, 0, 0, 479);
  EXPECT_EQ(d.x, 10);
  EXPECT_EQ(d.y, 470);

  d.host_move_to(639, 0);
  EXPECT_EQ(d.x, 632);
  EXPECT_EQ(d.y, 10);
  d.host_mickeys(500, -500);
  EXPECT_EQ(d.x, 632);
  EXPECT_EQ(d.y, 10);

  call(d, 7, 0, 0, 100);
  EXPECT_EQ(d.x, 100) << "new limits pull the cursor in";
  // The reversed pair 300, 200 is stored as 200 to 300, so the cursor at y 10 is pulled down to
  // 200 by the new limit alone.
  call(d, 8, 0, 300, 200);
  EXPECT_EQ(d.y, 200);
}

TEST(MouseDriver, host_travel_past_a_limit_still_counts_as_motion) {
  MouseDriver d;
  call(d, 0);
  call(d, 7, 0, 0, 330);
  // This brings the host pointer onto the cursor first, so that the next move is a travel of
  // exactly 80.
  d.host_move_to(320, 240);
  d.host_move_to(400, 240);
  EXPECT_EQ(d.x, 330);
  EXPECT_EQ(s(call(d, 0x0B).cx), 80);
  // Taken as a relative move, 400 to 325 would be -75 and carry the cursor from 330 to 255.
  d.host_move_to(325, 240);
  EXPECT_EQ(d.x, 325) << "the host pointer is absolute";
}

TEST(MouseDriver, host_values_at_the_ends_of_int_clamp_the_cursor_and_wrap_the_counters) {
  // Worked out in 64 bits and taken modulo 2^16, as the 16-bit counters would wrap.
  MouseDriver d;
  d.host_move_to(INT_MIN, 0);  // from the cursor at (320, 240): -2^31 - 320 across, -240 down
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.mickeys_x, -320);
  EXPECT_EQ(d.mickeys_y, -480);
  d.host_move_to(INT_MAX, INT_MIN);  // 2^32 - 1 across: -1 modulo 2^16; -2^31 down, doubled: 0
  EXPECT_EQ(d.x, 639);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.mickeys_x, -321);
  EXPECT_EQ(d.mickeys_y, -480);
  d.host_mickeys(INT_MIN, INT_MAX);  // the odd mickey down is kept for the next report
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.y, 479);
  EXPECT_EQ(d.mickeys_x, -321);
  EXPECT_EQ(d.mickeys_y, -481);
  EXPECT_EQ(d.mickey_remainder_y, 1);
  // INT_MAX is -1 modulo 2^16, so three reports take the counter across from -321 to -324, while
  // INT_MIN adds 0 down. From the second report on, the kept -1 is added to INT_MIN, a sum that
  // does not fit in 32 bits.
  for (int i = 0; i < 3; ++i) d.host_mickeys(INT_MAX, INT_MIN);
  EXPECT_EQ(d.x, 639);
  EXPECT_EQ(d.y, 0);
  EXPECT_EQ(d.mickeys_x, -324);
  EXPECT_EQ(d.mickeys_y, -481);
  EXPECT_EQ(d.mickey_remainder_y, -1);
}

TEST(MouseDriver, conditional_off_hides_on_entering_until_the_next_show) {
  MouseDriver d;
  call(d, 0);
  call(d, 1);
  d.host_move_to(200, 200);
  // The two corners (96, 440) and (10, 50) are sorted into x 10 to 96 and y 50 to 440.
  call(d, 0x10, 0, 96, 440, 10, 50);  // corners in any order
  EXPECT_TRUE(d.cursor_visible());
  d.host_move_to(96, 50);  // the corners belong to the area
  EXPECT_FALSE(d.cursor_visible());
  d.host_move_to(200, 200);
  EXPECT_FALSE(d.cursor_visible()) << "leaving the area does not show it";
  call(d, 1);
  EXPECT_TRUE(d.cursor_visible());
  // This point lies inside the old area, so the cursor would vanish here if the area were still in
  // force.
  d.host_move_to(50, 100);
  EXPECT_TRUE(d.cursor_visible()) << "the show cancelled the area";
}

TEST(MouseDriver, conditional_off_hides_a_cursor_already_inside_and_show_cancels_an_unused_area) {
  MouseDriver d;
  call(d, 0);
  call(d, 1);
  call(d, 4, 0, 50, 100);
  // The check runs when the area is set as well as on moves: (50, 100) is already inside, so the
  // cursor goes at once.
  call(d, 0x10, 0, 10, 50, 96, 440);
  EXPECT_FALSE(d.cursor_visible());
  call(d, 1);
  EXPECT_TRUE(d.cursor_visible());

  call(d, 4, 0, 300, 300);
  call(d, 0x10, 0, 10, 50, 96, 440);
  // The cursor is visible already, so this show cannot raise the counter, yet it must still cancel
  // the area before the cursor enters it.
  call(d, 1);
  call(d, 4, 0, 50, 100);
  EXPECT_TRUE(d.cursor_visible());
}

TEST(MouseDriver, sensitivity_is_kept_and_read_back) {
  MouseDriver d;
  call(d, 0x1A, 70, 60, 40);
  Registers r = call(d, 0x1B);
  EXPECT_EQ(r.bx, 70);
  EXPECT_EQ(r.cx, 60);
  EXPECT_EQ(r.dx, 40);
}

TEST(MouseDriver, unknown_functions_and_a_missing_driver_leave_the_registers) {
  MouseDriver d;
  // An unhandled function number changes nothing, so the caller finds its own values again, ax
  // included.
  Registers r = call(d, 0x24, 1, 2, 3, 4, 5);
  EXPECT_EQ(r.ax, 0x24);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.di, 5);

  MouseDriver none;
  none.installed = false;
  // Even a function that the driver knows leaves the registers alone when it is not installed;
  // function 0 is tested above to answer zeros instead.
  r = call(none, 3, 7, 8, 9);
  EXPECT_EQ(r.bx, 7);
  EXPECT_EQ(r.cx, 8);
}

}  // namespace

TEST(MouseDriver, the_program_putting_the_cursor_somewhere_is_counted_for_the_backend) {
  platform::MouseDriver d;
  platform::Registers r;
  r.ax = 0x04; r.cx = 100; r.dx = 200;
  d.interrupt(r);
  EXPECT_EQ(d.program_moves, 1u);
  d.host_move_to(300, 300);  // the host pointer moving is not the program's doing
  EXPECT_EQ(d.program_moves, 1u);
  // Clearing the registers makes ax 0, which selects the reset.
  r = {};
  d.interrupt(r);  // reset puts the cursor in the middle
  EXPECT_EQ(d.program_moves, 2u);
}
