// Upright raster glyphs drawn row by row write exactly the pixels, and count exactly the pixels,
// of the general drawing that samples each screen pixel of the cell.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "font_support.h"
#include "platform/graphics/private/glyph_rows.h"

namespace fonts_test {
namespace {

using namespace platform;

// Where the cell's top left goes: inside, across each edge and corner, and wholly off.
struct Place {
  const char* name;
  long x, y;
};
constexpr Place k_places[] = {
    {"inside", 101, 37},          {"across the left", -5, 200},   {"across the right", 633, 200},
    {"across the top", 300, -9},  {"across the bottom", 300, 470}, {"top left", -3, -4},
    {"bottom right", 636, 476},   {"left edge exactly", 0, 0},     {"right edge exactly", 632, 440},
    {"off the left", -60, 100},   {"off the bottom", 10, 480},      {"off the right", 640, 0},
};
// Colours by place, in turn: black, a light one and white.
constexpr uint8_t k_colors[] = {0, 9, 15};

// A background where any stray or missing write shows.
std::unique_ptr<Framebuffer> patterned() {
  auto fb = std::make_unique<Framebuffer>();
  for (int y = 0; y < k_screen_height; ++y)
    for (int x = 0; x < k_screen_width; ++x) fb->row(y)[x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
  return fb;
}

// Every glyph of the face at each place, both ways, compared pixel for pixel.
void expect_same_as_sampled(const FontFace& f) {
  for (std::size_t n = 0; n < std::size(k_places); ++n) {
    const Place& at = k_places[n];
    const uint8_t color = k_colors[n % std::size(k_colors)];
    auto sampled = patterned(), rows = patterned();
    glyphs::Plotter ps{*sampled, color}, pr{*rows, color};
    for (const FontGlyph& g : f.glyphs) {
      glyphs::draw_sampled(ps, f, g, static_cast<double>(at.x), static_cast<double>(at.y), {});
      glyphs::draw_upright(pr, f, g, at.x, at.y);
    }
    SCOPED_TRACE(f.facename + " " + std::to_string(f.pixheight) + " px, " + at.name + ", colour " +
                 std::to_string(color));
    EXPECT_EQ(pr.written, ps.written);
    EXPECT_TRUE(rows->pixels == sampled->pixels);
  }
}

TEST_F(FontMachine, upright_rows_match_the_sampled_glyphs_of_every_bundled_raster_face) {
  ASSERT_GT(register_bundled(), 0);
  int raster = 0;
  for (const FontFace& f : fonts().faces)
    if (!f.vector) {
      ++raster;
      expect_same_as_sampled(f);
    }
  EXPECT_EQ(raster, 30);
}

// Glyphs of several bytes a row, and a last byte with bits set past the glyph's width, which
// are not part of it.
TEST(GlyphRows, wide_glyphs_and_spare_bits_past_the_width_match_the_sampled_glyphs) {
  FontFace f = raster_face("Spare", 13);
  for (int width : {1, 7, 8, 9, 17, 24, 31}) {
    FontGlyph g;
    g.width = static_cast<int16_t>(width);
    int stride = (width + 7) / 8;
    for (int y = 0; y < f.pixheight; ++y)
      for (int k = 0; k < stride; ++k) g.bitmap.push_back(static_cast<uint8_t>(0x5B ^ (y * 37 + k * 11)));
    for (int y = 0; y < f.pixheight; ++y) g.bitmap[static_cast<std::size_t>(y * stride + stride - 1)] |= 0x01;
    f.glyphs.push_back(g);
  }
  expect_same_as_sampled(f);
}

}  // namespace
}  // namespace fonts_test
