// Test support for the graphics library: a fresh machine in graphics mode per test, and small
// helpers to read the framebuffer back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "platform/graphics/graphics.h"
#include "platform/machine/machine.h"

namespace gfx_test {

using Pixel = std::pair<int, int>;  // physical (x, y)
using PixelSet = std::set<Pixel>;

class Graphics : public ::testing::Test {
 protected:
  std::unique_ptr<platform::Machine> machine_ = std::make_unique<platform::Machine>();
  platform::MachineBinding binding_{*machine_};

  void SetUp() override { ASSERT_EQ(platform::_setvideomode(platform::_MAXRESMODE), 30); }

  platform::GraphicsState& g() { return machine_->graphics; }
  uint8_t at(int x, int y) { return g().fb.row(y)[x]; }
  void fill_screen(uint8_t index) { g().fb.pixels.fill(index); }

  // Every pixel of the given index.
  PixelSet pixels_of(uint8_t index) {
    PixelSet s;
    for (int y = 0; y < platform::k_screen_height; ++y)
      for (int x = 0; x < platform::k_screen_width; ++x)
        if (at(x, y) == index) s.insert({x, y});
    return s;
  }

  // Pixels written by `draw`, counted from the emulated time it charged (one call plus one
  // pixel cost for every pixel written): a pixel written twice is counted twice.
  template <typename Draw>
  uint64_t pixels_written(Draw&& draw) {
    uint64_t before = machine_->clock.now_ns;
    draw();
    uint64_t spent = machine_->clock.now_ns - before;
    uint64_t call = platform::k_costs.of(platform::Cost::call);
    uint64_t pixel = platform::k_costs.of(platform::Cost::pixel);
    EXPECT_GE(spent, call);
    EXPECT_EQ((spent - call) % pixel, 0u);
    return (spent - call) / pixel;
  }
};

// Only the on-screen part of a set.
inline PixelSet visible(const PixelSet& s) {
  PixelSet v;
  for (const Pixel& p : s)
    if (p.first >= 0 && p.first < platform::k_screen_width && p.second >= 0 && p.second < platform::k_screen_height)
      v.insert(p);
  return v;
}

}  // namespace gfx_test
