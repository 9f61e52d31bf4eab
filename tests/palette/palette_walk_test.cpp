// The colour walk's step kinds, channel wrapping and packing, and splitting a colour value.
#include <gtest/gtest.h>

#include "palette/palette.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"

namespace {

// Runs the colour walk one step at a time with a chosen step kind and checks the channels and the
// packed value that come out. The kind is the generator's first draw modulo 8, so step() must seed
// right before it calls get_color. get_color changes the channels in place, and step() works on
// its own copy, so the tables of inputs stay intact. Splitting a packed value is tested
// separately, without the fixture.
struct Channels {
  int16_t r, g, b;
};

class WalkTest : public ::testing::Test {
 protected:
  platform::Machine machine_;
  // Declared after machine_, because members are built in order and the binding needs a finished
  // machine.
  platform::MachineBinding binding_{machine_};

  // Seeds the generator so that the next step draws `kind`.
  void seed_for_kind(int16_t kind) {
    // The loop has no upper limit, so kind must be 0 to 7. The seed is set again on success
    // because the trial draw used up the number that the step needs.
    for (uint32_t seed = 1;; ++seed) {
      platform::srand(seed);
      if (platform::rand() % 8 == kind) {
        platform::srand(seed);
        return;
      }
    }
  }

  Channels step(int16_t kind, Channels in, uint32_t* value = nullptr) {
    seed_for_kind(kind);
    // -1 is no valid kind, so the check below also proves that the step wrote it.
    int16_t drawn = -1;
    const uint32_t v = palette::get_color(drawn, in.r, in.g, in.b);
    EXPECT_EQ(drawn, kind);
    if (value) *value = v;
    return in;
  }
};

struct KindCase {
  int16_t kind;
  Channels in, out;
};

TEST_F(WalkTest, each_step_kind_moves_the_first_eligible_channel_in_its_order) {
  // Kinds 1 to 4 raise a channel below 63 and differ in which they try first: at {20, 30, 63} kind
  // 3 raises red but kind 4 green. Kinds 6 and 7 lower one and pass over channels at 10 or less.
  const KindCase cases[] = {
      {0, {20, 30, 40}, {20, 30, 40}},
      {1, {20, 30, 40}, {21, 30, 40}},
      {1, {63, 63, 40}, {63, 63, 41}},
      {2, {20, 30, 40}, {20, 31, 40}},
      {2, {20, 63, 63}, {21, 63, 63}},
      {3, {20, 30, 40}, {20, 30, 41}},
      {3, {20, 30, 63}, {21, 30, 63}},
      {4, {20, 30, 63}, {20, 31, 63}},
      {4, {20, 63, 63}, {21, 63, 63}},
      {6, {10, 30, 40}, {10, 29, 40}},
      {7, {20, 10, 40}, {20, 10, 39}},
      {7, {20, 10, 9}, {19, 10, 9}},
      // A 64 from start-up is not below 63, so it is never raised, but it can be lowered.
      {1, {64, 30, 40}, {64, 31, 40}},
      {6, {64, 30, 40}, {63, 30, 40}},
  };
  for (const KindCase& c : cases) {
    const Channels out = step(c.kind, c.in);
    EXPECT_EQ(out.r, c.out.r) << "kind " << c.kind;
    EXPECT_EQ(out.g, c.out.g) << "kind " << c.kind;
    EXPECT_EQ(out.b, c.out.b) << "kind " << c.kind;
  }
}

TEST_F(WalkTest, channels_at_the_top_or_the_floor_stay_put) {
  for (int16_t kind : {1, 2, 3, 4}) {
    const Channels out = step(kind, {63, 63, 63});
    EXPECT_EQ(out.r + out.g + out.b, 3 * 63) << "kind " << kind;
  }
  for (int16_t kind : {6, 7}) {
    const Channels out = step(kind, {10, 3, 10});
    EXPECT_EQ(out.r, 10);
    EXPECT_EQ(out.g, 3);
    EXPECT_EQ(out.b, 10);
  }
}

TEST_F(WalkTest, a_62_is_treated_as_5_and_a_0_as_62_before_the_step) {
  const Channels out = step(0, {62, 0, 7});
  EXPECT_EQ(out.r, 5);
  EXPECT_EQ(out.g, 62);
  EXPECT_EQ(out.b, 7);
  // Only 62 on entry becomes 5: a 0 turned into 62 is not turned again in the same step.
  EXPECT_EQ(step(1, {0, 0, 0}).r, 63);
}

TEST_F(WalkTest, kind_5_draws_three_new_channels_below_63) {
  seed_for_kind(5);
  // Skips the draw that picked the kind; step() seeds the same way, so the next three draws match
  // its own.
  platform::rand();
  const int16_t r = platform::rand() % 63, g = platform::rand() % 63, b = platform::rand() % 63;
  const Channels out = step(5, {1, 2, 3});
  EXPECT_EQ(out.r, r);
  EXPECT_EQ(out.g, g);
  EXPECT_EQ(out.b, b);
}

TEST_F(WalkTest, the_value_packs_blue_green_red_with_each_channel_cut_to_6_bits) {
  uint32_t value = 0;
  step(0, {20, 30, 40}, &value);
  EXPECT_EQ(value, 0x281E14u);
  step(0, {64, 63, 1}, &value);
  EXPECT_EQ(value, 0x013F00u);  // 64 contributes 0
}

TEST(BreakColor, splits_red_green_and_blue_and_leaves_blue_unreduced) {
  int16_t red = -1, blue = -1, green = -1;
  palette::break_color(0x2A153Fu, red, blue, green);
  EXPECT_EQ(red, 0x3F);
  EXPECT_EQ(green, 0x15);
  EXPECT_EQ(blue, 0x2A);
  // Red 0x41 and green 0x40 lose their bit 6 and become 1 and 0, while blue keeps 0x7F.
  palette::break_color(0x7F4041u, red, blue, green);
  EXPECT_EQ(red, 1);
  EXPECT_EQ(green, 0);
  EXPECT_EQ(blue, 0x7F);
}

}  // namespace
