// Undo and redo: steps found at safe points, held presses as one step, swaps both ways, limits,
// paint outside the drawing area, boundaries.
#include "platform/session/history.h"

#include <gtest/gtest.h>

#include <memory>

#include "session_fixture.h"

namespace platform {
namespace {

using session_test::install;
using session_test::paint;
using session_test::pixel;
using session_test::program;

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install(*m);
    history.observe(*m);  // the first safe point: the start
  }
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  History history;
};

TEST_F(HistoryTest, a_change_in_the_drawing_area_is_one_step_that_undoes_and_redoes) {
  program.drawing_global = 7;
  paint(*m, 10, 10, 1);  // the command that changed it drew, as every command does
  history.observe(*m);
  paint(*m, 150, 80, 4);
  program.drawing_global = 9;
  history.observe(*m);
  ASSERT_EQ(history.undo_depth(), 1u);

  ASSERT_TRUE(history.undo(*m));
  EXPECT_EQ(pixel(*m, 150, 80), 0);
  EXPECT_EQ(program.drawing_global, 7);  // as it was at the safe point before the change
  ASSERT_TRUE(history.redo(*m));
  EXPECT_EQ(pixel(*m, 150, 80), 4);
  EXPECT_EQ(program.drawing_global, 9);
  EXPECT_FALSE(history.redo(*m));
}

TEST_F(HistoryTest, changes_outside_the_drawing_area_are_no_step_and_undo_leaves_them) {
  paint(*m, 10, 10, 5);  // the tool column, say
  history.observe(*m);
  EXPECT_EQ(history.undo_depth(), 0u);
  paint(*m, 150, 80, 4);
  history.observe(*m);
  paint(*m, 10, 10, 6);
  history.observe(*m);
  ASSERT_TRUE(history.undo(*m));
  EXPECT_EQ(pixel(*m, 150, 80), 0);
  EXPECT_EQ(pixel(*m, 10, 10), 6);
}

TEST_F(HistoryTest, a_held_left_button_makes_one_step_ended_by_the_release) {
  m->mouse.button_bits = 1;
  for (int x = 110; x < 120; ++x) {
    paint(*m, x, 50, 2);
    history.observe(*m);
  }
  EXPECT_EQ(history.undo_depth(), 0u);  // still growing
  m->mouse.button_bits = 0;
  history.observe(*m);
  ASSERT_EQ(history.undo_depth(), 1u);
  history.undo(*m);
  for (int x = 110; x < 120; ++x) EXPECT_EQ(pixel(*m, x, 50), 0);
}

TEST_F(HistoryTest, a_press_that_draws_nothing_still_counts_for_the_globals_of_the_next_step) {
  m->mouse.button_bits = 1;  // a press with no tool: a global changes, no pixel
  program.drawing_global = 5;
  history.observe(*m);
  m->mouse.button_bits = 0;
  history.observe(*m);
  history.observe(*m);
  paint(*m, 150, 80, 4);
  program.drawing_global = 6;
  history.observe(*m);
  ASSERT_TRUE(history.undo(*m));
  EXPECT_EQ(program.drawing_global, 5);
}

TEST_F(HistoryTest, a_palette_change_is_a_step) {
  m->graphics.palette[3] = 0x3F0000;
  ++m->graphics.palette_generation;
  history.observe(*m);
  ASSERT_TRUE(history.undo(*m));
  EXPECT_EQ(m->graphics.palette[3], k_default_palette[3]);
}

TEST_F(HistoryTest, a_new_change_after_an_undo_drops_the_redo_steps) {
  paint(*m, 150, 80, 4);
  history.observe(*m);
  paint(*m, 151, 80, 4);
  history.observe(*m);
  history.undo(*m);
  EXPECT_EQ(history.redo_depth(), 1u);
  paint(*m, 160, 90, 1);
  history.observe(*m);
  EXPECT_EQ(history.redo_depth(), 0u);
  EXPECT_EQ(history.undo_depth(), 2u);
}

TEST_F(HistoryTest, undo_commits_a_step_still_held) {
  m->mouse.button_bits = 1;
  paint(*m, 150, 80, 4);
  history.observe(*m);
  ASSERT_TRUE(history.undo(*m));
  EXPECT_EQ(pixel(*m, 150, 80), 0);
}

TEST_F(HistoryTest, paint_outside_the_drawing_area_is_part_of_its_step_and_settings_shown_there_are_not) {
  paint(*m, 150, 80, 4);  // a stamp that runs over the colour bar, below the area
  paint(*m, 150, 130, 4);
  history.look(*m, true);
  paint(*m, 10, 10, 6);  // then the readout, say, between two looks
  paint(*m, 150, 130, 2);  // over the stamp
  history.look(*m, false);
  history.boundary(*m);
  ASSERT_EQ(history.undo_depth(), 1u);
  ASSERT_TRUE(history.undo(*m));
  EXPECT_EQ(pixel(*m, 150, 80), 0);
  EXPECT_EQ(pixel(*m, 150, 130), 2) << "what the program showed since stays";
  EXPECT_EQ(pixel(*m, 10, 10), 6);
  ASSERT_TRUE(history.redo(*m));
  EXPECT_EQ(pixel(*m, 150, 80), 4);

  // Settings shown alone make no step.
  paint(*m, 20, 130, 3);
  history.look(*m, false);
  history.boundary(*m);
  EXPECT_EQ(history.undo_depth(), 1u);
  // A stamp outside the area alone is one.
  paint(*m, 30, 130, 3);
  history.look(*m, true);
  history.boundary(*m);
  ASSERT_EQ(history.undo_depth(), 2u);
  history.undo(*m);
  EXPECT_EQ(pixel(*m, 30, 130), 0);
  EXPECT_EQ(pixel(*m, 20, 130), 3);
}

TEST_F(HistoryTest, a_boundary_ends_a_step_while_the_left_button_is_held) {
  m->mouse.button_bits = 1;  // one figure after another, the button never up between
  paint(*m, 150, 80, 4);
  history.observe(*m);
  history.boundary(*m);
  paint(*m, 160, 80, 5);
  history.observe(*m);
  history.boundary(*m);
  ASSERT_EQ(history.undo_depth(), 2u);
  history.undo(*m);
  EXPECT_EQ(pixel(*m, 160, 80), 0);
  EXPECT_EQ(pixel(*m, 150, 80), 4);
}

TEST(HistoryLimits, the_oldest_steps_go_first_past_the_depth_or_the_memory_limit) {
  auto m = std::make_unique<Machine>();
  install(*m);
  History deep(size_t{64} << 20, 5);
  deep.observe(*m);
  for (int i = 0; i < 8; ++i) {
    paint(*m, 110 + i, 50, 3);
    deep.observe(*m);
  }
  EXPECT_EQ(deep.undo_depth(), 5u);
  while (deep.undo(*m)) {
  }
  EXPECT_EQ(pixel(*m, 112, 50), 3);  // beyond the depth: kept as it is
  EXPECT_EQ(pixel(*m, 113, 50), 0);

  History small(4096, 1000);
  small.observe(*m);
  for (int y = 41; y < 120; ++y) {
    for (int x = 101; x < 200; ++x) paint(*m, x, y, static_cast<uint8_t>((x + y) % 16));
    small.observe(*m);
  }
  EXPECT_LE(small.bytes(), 4096u);
  EXPECT_GE(small.undo_depth(), 1u);
}

TEST_F(HistoryTest, replacing_the_session_whole_is_one_step_back_to_the_old_session) {
  paint(*m, 10, 10, 5);
  program.setting = 3;
  Snapshot next = take_snapshot(*m);
  next.screen.assign(next.screen.size(), 7);
  next.program = {1, 99};
  history.replace_whole(*m, next);
  EXPECT_EQ(pixel(*m, 10, 10), 7);
  EXPECT_EQ(program.setting, 99);
  history.observe(*m);
  EXPECT_EQ(history.undo_depth(), 1u);  // the open itself, no more

  ASSERT_TRUE(history.undo(*m));
  EXPECT_EQ(pixel(*m, 10, 10), 5);
  EXPECT_EQ(pixel(*m, 150, 80), 0);
  EXPECT_EQ(program.setting, 3);
  ASSERT_TRUE(history.redo(*m));
  EXPECT_EQ(program.setting, 99);
}

}  // namespace
}  // namespace platform
