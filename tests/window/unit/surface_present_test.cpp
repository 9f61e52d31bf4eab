// Presenting a change alone: which rows and columns changed between two frames, and the change
// blown up into the window's pixels where the whole frame would have put it.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/sdl/surface_present.h"

namespace platform::sdl {

void PrintTo(const ChangedBand& b, std::ostream* os) {
  *os << "[" << b.x0 << "," << b.x1 << ")x[" << b.y0 << "," << b.y1 << ")";
}

namespace {

constexpr int k_w = k_screen_width, k_h = k_screen_height;

struct Pixel {
  int x, y;
};

struct BandCase {
  const char* what;
  std::vector<Pixel> changed;
  std::vector<ChangedBand> expected;
};

TEST(SdlSurfacePresent, changed_bands_cover_every_changed_pixel_and_little_else) {
  std::vector<Pixel> many_rows;  // 20 changed rows far apart: more bands than are kept apart
  for (int i = 0; i < 20; ++i) many_rows.push_back({5 + i, i * 20});
  const BandCase cases[] = {
      {"nothing", {}, {}},
      {"one pixel", {{10, 20}}, {{10, 11, 20, 21}}},
      {"the corners", {{0, 0}, {k_w - 1, k_h - 1}}, {{0, 1, 0, 1}, {k_w - 1, k_w, k_h - 1, k_h}}},
      {"rows close together join", {{10, 20}, {30, 27}}, {{10, 31, 20, 28}}},
      {"rows further apart stay apart", {{10, 20}, {30, 29}}, {{10, 11, 20, 21}, {30, 31, 29, 30}}},
      {"whole rows", {{0, 5}, {k_w - 1, 5}}, {{0, k_w, 5, 6}}},
      {"too many bands make one", many_rows, {{5, 25, 0, 381}}},
  };
  for (const BandCase& c : cases) {
    std::vector<uint32_t> before(static_cast<size_t>(k_w) * k_h, 0xFF000000u);
    std::vector<uint32_t> after = before;
    for (const Pixel& p : c.changed) after[static_cast<size_t>(p.y) * k_w + p.x] = 0xFFFFFFFFu;
    EXPECT_EQ(changed_bands(before.data(), after.data(), k_w, k_h), c.expected) << c.what;
  }
}

// A band blown up at factor 3 into a larger surface, the screen placed at (7, 5): exactly the
// band's window pixels take the frame's colours, nothing around them is touched.
TEST(SdlSurfacePresent, a_band_is_blown_up_into_its_squares_and_nowhere_else) {
  constexpr int factor = 3, left = 7, top = 5;
  constexpr int surface_w = k_w * factor + 20, surface_h = k_h * factor + 12;
  std::vector<uint32_t> frame(static_cast<size_t>(k_w) * k_h);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | static_cast<uint32_t>(i);
  std::vector<uint32_t> surface(static_cast<size_t>(surface_w) * surface_h, 0x12345678u);
  const ChangedBand band{100, 104, 200, 202};
  blow_up_band(frame.data(), band, factor, reinterpret_cast<uint8_t*>(surface.data()), surface_w * 4, left, top);
  for (int y = 0; y < surface_h; ++y) {
    for (int x = 0; x < surface_w; ++x) {
      const int sx = (x - left) / factor, sy = (y - top) / factor;
      const bool inside = x >= left + band.x0 * factor && x < left + band.x1 * factor &&
                          y >= top + band.y0 * factor && y < top + band.y1 * factor;
      const uint32_t want = inside ? frame[static_cast<size_t>(sy) * k_w + sx] : 0x12345678u;
      ASSERT_EQ(surface[static_cast<size_t>(y) * surface_w + x], want) << "window pixel " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace platform::sdl
