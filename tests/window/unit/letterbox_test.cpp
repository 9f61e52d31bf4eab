// Letterboxing: where the screen sits in the window, how it is drawn there, and how the pointer
// maps back to pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/window.h"

namespace platform::sdl {
namespace {

struct BoxCase {
  int window_w, window_h;
  Letterbox expected;
};

TEST(SdlLetterbox, integer_picks_the_largest_whole_multiple_centred_and_shrinks_only_below_1x) {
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
    Letterbox b = letterbox_for(c.window_w, c.window_h, Scaling::integer);
    EXPECT_EQ(b.x, c.expected.x) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(b.y, c.expected.y) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(b.w, c.expected.w) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(b.h, c.expected.h) << c.window_w << "x" << c.window_h;
  }
}

struct ScalingCase {
  Scaling scaling;
  int window_w, window_h;
  Letterbox expected;
};

// Sharp fills the window with the screen's shape at any size; the default does so only where a
// whole multiple would leave more than a quarter of the window black.
TEST(SdlLetterbox, sharp_and_the_default_fill_the_window_keeping_the_screens_shape) {
  const ScalingCase cases[] = {
      {Scaling::sharp, 640, 480, {0, 0, 640, 480}},
      {Scaling::sharp, 1280, 960, {0, 0, 1280, 960}},
      {Scaling::sharp, 1920, 1080, {240, 0, 1440, 1080}},   // 2.25x
      {Scaling::sharp, 1366, 768, {171, 0, 1024, 768}},     // 1.6x
      {Scaling::sharp, 1000, 1000, {0, 125, 1000, 750}},    // narrower than 4:3
      {Scaling::sharp, 320, 480, {0, 120, 320, 240}},       // below 1x as integer does
      {Scaling::automatic, 1920, 1080, {240, 0, 1440, 1080}},  // 2x leaves 41% black
      {Scaling::automatic, 1366, 768, {171, 0, 1024, 768}},    // 1x leaves 71% black
      {Scaling::automatic, 1300, 1000, {10, 20, 1280, 960}},   // 2x leaves 5.5% black
      {Scaling::automatic, 1600, 1200, {0, 0, 1600, 1200}},    // 2x leaves 36% black
      {Scaling::automatic, 1400, 1050, {60, 45, 1280, 960}},   // 2x leaves 16% black
      {Scaling::automatic, 800, 600, {0, 0, 800, 600}},        // 1x leaves 36% black
      {Scaling::automatic, 700, 540, {30, 30, 640, 480}},      // 1x leaves 18.7%
      {Scaling::automatic, 640, 240, {160, 0, 320, 240}},
  };
  for (const ScalingCase& c : cases) {
    Letterbox b = letterbox_for(c.window_w, c.window_h, c.scaling);
    SCOPED_TRACE(std::to_string(c.window_w) + "x" + std::to_string(c.window_h) +
                 (c.scaling == Scaling::sharp ? " sharp" : " automatic"));
    EXPECT_EQ(b.x, c.expected.x);
    EXPECT_EQ(b.y, c.expected.y);
    EXPECT_EQ(b.w, c.expected.w);
    EXPECT_EQ(b.h, c.expected.h);
  }
}

// A whole multiple is copied pixel for pixel; any other size is blown up to the multiple above
// and smoothed down (so a 2.25x pixel is a 3x one made 25% smaller, edges blended by under one
// window pixel), and a shrunken screen is smoothed down from 1x so that thin lines stay.
TEST(SdlLetterbox, a_box_of_another_size_is_blown_up_to_the_multiple_above_and_smoothed_down) {
  struct Case {
    Letterbox box;
    bool smoothed;
    int prescale;
  };
  const Case cases[] = {
      {{0, 0, 640, 480}, false, 1},   {{0, 0, 1280, 960}, false, 2}, {{0, 0, 1920, 1440}, false, 3},
      {{240, 0, 1440, 1080}, true, 3}, {{171, 0, 1024, 768}, true, 2}, {{0, 0, 1600, 1200}, true, 3},
      {{0, 0, 1066, 800}, true, 2},    {{0, 120, 320, 240}, true, 1},  {{0, 0, 639, 479}, true, 1},
  };
  for (const Case& c : cases) {
    const Drawing d = drawing_for(c.box);
    EXPECT_EQ(d.smoothed, c.smoothed) << c.box.w << "x" << c.box.h;
    if (c.smoothed) {
      EXPECT_EQ(d.prescale, c.prescale) << c.box.w << "x" << c.box.h;
    }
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
                             {240, 0, 1440, 1080}, {171, 0, 1024, 768}, {0, 120, 320, 240}};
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

// On a desktop too small for 1x the window fits it with the screen's shape (the picture is then
// scaled down, never cut); otherwise it is the screen at the scale.
TEST(SdlLetterbox, a_window_on_a_desktop_smaller_than_the_screen_fits_it) {
  struct Case {
    int scale, usable_w, usable_h;
    WindowSize expected;
  };
  const Case cases[] = {
      {1, 1024, 738, {640, 480}}, {2, 1920, 1040, {1280, 960}}, {1, 800, 480, {597, 448}},
      {1, 600, 800, {600, 450}},  {1, 200, 100, {320, 240}},
  };
  for (const Case& c : cases) {
    const WindowSize size = window_size_for(c.scale, c.usable_w, c.usable_h);
    EXPECT_EQ(size.w, c.expected.w) << c.usable_w << "x" << c.usable_h;
    EXPECT_EQ(size.h, c.expected.h) << c.usable_w << "x" << c.usable_h;
  }
}

}  // namespace
}  // namespace platform::sdl
