// mousefun: the program's mouse operations against the emulated driver.
#include "toolbox/mousefun.h"

#include "toolbox_fixture.h"

namespace {

using toolbox_test::ToolboxTest;
using namespace toolbox;

class Mousefun : public ToolboxTest {};

TEST_F(Mousefun, reset_mouse_accepts_only_a_driver_with_exactly_two_buttons) {
  struct Case {
    bool installed;
    uint16_t buttons;
    uint8_t ok;
  };
  const Case cases[] = {{true, 2, 1}, {true, 3, 0}, {true, 1, 0}, {false, 2, 0}};
  for (const Case& c : cases) {
    machine.mouse.installed = c.installed;
    machine.mouse.buttons = c.buttons;
    EXPECT_EQ(reset_mouse(), c.ok) << c.installed << " " << c.buttons;
  }
  // The last case left the driver uninstalled but with two buttons, so only this field has to be
  // put back.
  machine.mouse.installed = true;
  int16_t status = 0, buttons = 0;
  mouse_reset(&status, &buttons);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(buttons, 2);
}

TEST_F(Mousefun, status_hands_out_each_button_as_zero_or_one) {
  machine.mouse.host_move_to(123, 456);
  machine.mouse.host_button(1, true);
  // Starting from 9 shows that both button values are really written. The driver reports the
  // buttons as a bit mask in which right alone is 2, yet the caller must get 1.
  int16_t left = 9, right = 9, x = 0, y = 0;
  mouse_status(&left, &right, &x, &y);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 456);
  machine.mouse.host_button(0, true);
  mouse_status(&left, &right, &x, &y);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
}

TEST_F(Mousefun, press_of_the_right_button_reports_and_clears_only_the_right_button) {
  machine.mouse.host_move_to(40, 50);
  machine.mouse.host_button(0, true);
  machine.mouse.host_button(1, true);
  machine.mouse.host_button(1, false);
  machine.mouse.host_move_to(60, 70);
  machine.mouse.host_button(1, true);

  int16_t status = 0, presses = 0, x = 0, y = 0;
  mouse_press(1, &status, &presses, &x, &y);
  EXPECT_EQ(status, 1);
  // Both right presses count, the one at (40, 50) and the one at (60, 70), and the position is
  // that of the latest. Reading clears the count, hence 0 on the next call.
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(x, 60);
  EXPECT_EQ(y, 70);
  mouse_press(1, &status, &presses, &x, &y);
  EXPECT_EQ(presses, 0);

  machine.mouse.host_button(1, false);
  mouse_press(1, &status, &presses, &x, &y);
  // The status is the button's present state and does not depend on the press count, which was
  // already 0 while the button was still held.
  EXPECT_EQ(status, 0) << "right released";
  mouse_press(0, &status, &presses, &x, &y);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(presses, 1) << "the left count survived the right reads";
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
}

TEST_F(Mousefun, hide_and_show_follow_the_drivers_counter) {
  int16_t status = 0, buttons = 0;
  mouse_reset(&status, &buttons);
  // The cursor shows only while the counter is 0, and a reset leaves it at -1. Show, hide, hide,
  // show gives 0, -1, -2, -1: hidden. The next show reaches 0 and a further one stays there, so a
  // single hide is enough to hide it again.
  mouse_show();
  mouse_hide();
  mouse_hide();
  mouse_show();
  EXPECT_FALSE(machine.mouse.cursor_visible()) << "two hides, one show";
  mouse_show();
  mouse_show();
  EXPECT_TRUE(machine.mouse.cursor_visible());
  mouse_hide();
  EXPECT_FALSE(machine.mouse.cursor_visible()) << "shows build up no credit";
}

TEST_F(Mousefun, confinement_position_motion_condoff_and_sensitivity_reach_the_driver) {
  mouse_sethorz(10, 632);
  mouse_setvert(10, 470);
  mouse_setsensitivity(70, 70, 70);
  // Both coordinates lie outside the limits just set, so the driver clamps them: 0 up to 10 and
  // 600 down to 470.
  mouse_setpos(0, 600);
  EXPECT_EQ(machine.mouse.x, 10);
  EXPECT_EQ(machine.mouse.y, 470);
  EXPECT_EQ(machine.mouse.sensitivity_h, 70);
  EXPECT_EQ(machine.mouse.sensitivity_v, 70);
  EXPECT_EQ(machine.mouse.double_speed_threshold, 70);

  machine.mouse.host_mickeys(-7, 12);
  int16_t h = 0, v = 0;
  mouse_motion(&h, &v);
  EXPECT_EQ(h, -7);
  EXPECT_EQ(v, 12);
  // Reading the motion also clears it, so a second read without new movement gives zeros.
  mouse_motion(&h, &v);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(v, 0);

  // The cursor starts visible and outside the region, so that it is the move to (50, 100), inside
  // 10 to 96 by 50 to 440, that hides it. The later show ends the conditional hiding although the
  // position is unchanged.
  mouse_setpos(300, 300);
  mouse_show();
  mouse_condoff(10, 50, 96, 440);
  EXPECT_TRUE(machine.mouse.condoff_active);
  EXPECT_EQ(machine.mouse.condoff.x2, 96);
  EXPECT_EQ(machine.mouse.condoff.y2, 440);
  mouse_setpos(50, 100);
  EXPECT_FALSE(machine.mouse.cursor_visible());
  mouse_show();
  EXPECT_TRUE(machine.mouse.cursor_visible());
}

}  // namespace
