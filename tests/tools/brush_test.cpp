// The brush stamps and the dialog's preview for shape values that name no brush, and the stamps'
// independence from the colour they are drawn in.
#include <gtest/gtest.h>

#include "app/program_state.h"
#include "dialogs/brush_shape.h"
#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/machine.h"
#include "tools/brush.h"
#include "workspace/brush_stamps.h"

namespace {

class BrushTest : public ::testing::Test {
 protected:
  platform::Machine machine_;
  platform::MachineBinding binding_{machine_};

  void SetUp() override {
    app::reset_program_state();
    platform::_setvideomode(platform::_MAXRESMODE);
    platform::_setcolor(6);
  }
  void TearDown() override { app::reset_program_state(); }

  int count(int16_t index) const {
    int n = 0;
    for (uint8_t p : machine_.graphics.fb.pixels) n += p == index;
    return n;
  }
};

TEST_F(BrushTest, shape_values_outside_1_to_5_stamp_nothing) {
  for (const int16_t shape : {int16_t{0}, int16_t{-1}, int16_t{6}, int16_t{8}, int16_t{-32768}, int16_t{32767}}) {
    workspace::draw_paint(320, 240, shape);
    tools::draw_paint2(20, 30, shape);
    EXPECT_EQ(count(6), 0) << shape;
  }
}

TEST_F(BrushTest, the_star_ignores_the_size_and_every_stamp_keeps_the_colour) {
  for (const int16_t size : {int16_t{1}, int16_t{20}}) {
    globals::core.bsize = size;
    workspace::draw_paint(100, 100, 1);
    EXPECT_EQ(count(6), 5) << size;
  }
  for (int16_t shape = 1; shape <= 5; ++shape) {
    workspace::draw_paint(300, 300, shape);
    EXPECT_EQ(platform::_getcolor(), 6) << shape;
  }
}

TEST_F(BrushTest, the_preview_keeps_its_brush_for_empty_cells_and_clears_below_1) {
  dialogs::update_newbox(100, 100, 5);
  EXPECT_EQ(count(15), 21 * 21);
  dialogs::update_newbox(100, 100, 6);  // an empty cell: the square stays
  EXPECT_EQ(count(15), 21 * 21);
  dialogs::update_newbox(100, 100, 0);  // cleared, and nothing drawn
  EXPECT_EQ(count(15), 0);
  EXPECT_EQ(platform::_getcolor(), 15);
}

}  // namespace
