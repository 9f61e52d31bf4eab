// Letterboxing: where the screen sits in the window and how the pointer maps back to pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/window.h"

namespace platform::sdl {
namespace {

struct BoxCase {
  int window_w, window_h;
  Letterbox expected;
};

TEST(SdlLetterbox, picks_the_largest_integer_scale_centred_and_shrinks_only_below_1x) {
  const BoxCase cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1300, 1000, {10, 20, 1280, 960}},
      {1920, 1080, {320, 60, 1280, 960}},
      {2000, 960, {360, 0, 1280, 960}},
      {1279, 2000, {319, 760, 640, 480}},
      {320, 480, {0, 120, 320, 240}},
      {640, 240, {160, 0, 320, 240}},
  };
  for (const BoxCase& c : cases) {
    Letterbox b = letterbox_for(c.window_w, c.window_h);
    EXPECT_EQ(b.x, c.expected.x) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(b.y, c.expected.y) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(b.w, c.expected.w) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(b.h, c.expected.h) << c.window_w << "x" << c.window_h;
  }
}

TEST(SdlLetterbox, window_pixels_map_to_screen_pixels_through_scale_and_border) {
  Letterbox box{10, 20, 1280, 960};
  struct Case {
    int wx, wy, sx, sy;
  };
  const Case cases[] = {
      {10, 20, 0, 0},       {11, 21, 0, 0},       {12, 22, 1, 1},
      {9, 19, -1, -1},      {0, 0, -5, -10},      {1289, 979, 639, 479},
      {1290, 980, 640, 480}, {650, 500, 320, 240},
  };
  for (const Case& c : cases) {
    ScreenPoint p = window_to_screen(box, c.wx, c.wy);
    EXPECT_EQ(p.x, c.sx) << c.wx;
    EXPECT_EQ(p.y, c.sy) << c.wy;
  }
  ScreenPoint shrunk = window_to_screen(Letterbox{0, 120, 320, 240}, 319, 359);
  EXPECT_EQ(shrunk.x, 638);
  EXPECT_EQ(shrunk.y, 478);
}

TEST(SdlLetterbox, a_screen_pixel_maps_into_the_window_and_back_to_itself) {
  // Where the host pointer is put when the program moves the cursor: back through the pointer
  // mapping it must land on the same screen pixel, at every scale.
  const Letterbox boxes[] = {{0, 0, 640, 480}, {10, 20, 1280, 960}, {5, 7, 1920, 1440},
                             {0, 120, 320, 240}};
  const ScreenPoint points[] = {{0, 0}, {369, 242}, {639, 479}, {10, 10}, {632, 470}};
  for (const Letterbox& box : boxes) {
    for (ScreenPoint s : points) {
      ScreenPoint w = screen_to_window(box, s.x, s.y);
      ScreenPoint back = window_to_screen(box, w.x, w.y);
      if (box.w >= 640) {
        EXPECT_EQ(back.x, s.x) << box.w << " " << s.x;
        EXPECT_EQ(back.y, s.y) << box.w << " " << s.y;
      } else {  // shrunk below 1x: within the pixel pair that shares a window pixel
        EXPECT_LE(std::abs(back.x - s.x), 1);
        EXPECT_LE(std::abs(back.y - s.y), 1);
      }
    }
  }
}

TEST(SdlLetterbox, default_scale_is_two_only_when_the_desktop_takes_a_double_window) {
  EXPECT_EQ(default_scale(1920, 1040), 2);
  EXPECT_EQ(default_scale(1280, 992), 2);
  EXPECT_EQ(default_scale(1280, 984), 1);
  EXPECT_EQ(default_scale(1279, 1200), 1);
  EXPECT_EQ(default_scale(1024, 738), 1);
}

TEST(SdlLetterbox, an_asked_scale_is_lowered_until_the_window_fits_the_usable_desktop) {
  struct Case {
    int requested, usable_w, usable_h, expected;
  };
  const Case cases[] = {
      {3, 1600, 1200, 2},  // 1920x1440 would be partly off the screen
      {3, 1920, 1472, 3},  {3, 1920, 1471, 2}, {4, 3840, 2160, 4}, {16, 3840, 2160, 4},
      {2, 1024, 768, 1},   {1, 800, 600, 1},   {1, 320, 200, 1},   // never below 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitting_scale(c.requested, c.usable_w, c.usable_h), c.expected)
        << c.requested << " on " << c.usable_w << "x" << c.usable_h;
  }
}

}  // namespace
}  // namespace platform::sdl
