// The tallest text the registered fonts can give, which sizes the text tool's strip buffer.
#include <gtest/gtest.h>

#include "font_support.h"
#include "fonts/fonts.h"

namespace fonts_test {
namespace {

using FontHeights = FontMachine;

TEST_F(FontHeights, tallest_is_the_tallest_raster_face_or_the_tallest_size_once_a_vector_face_is_there) {
  EXPECT_EQ(fonts::tallest_font_height(), 0);  // nothing registered
  ASSERT_GT(register_face(raster_face("Small", 8), "SMALL.FON"), 0);
  EXPECT_EQ(fonts::tallest_font_height(), 8);
  // A vector face scales to the size asked for: the tallest size part asks for 42.
  ASSERT_GT(register_face(vector_face("Lines"), "LINES.FON"), 0);
  EXPECT_EQ(fonts::tallest_font_height(), 42);
  // A raster face taller than any size is chosen by best fit when nothing comes nearer.
  ASSERT_GT(register_face(raster_face("Huge", 60), "HUGE.FON"), 0);
  EXPECT_EQ(fonts::tallest_font_height(), 60);
}

TEST_F(FontHeights, the_bundled_fonts_reach_42_pixels) {
  ASSERT_GT(register_bundled(), 0);
  EXPECT_EQ(fonts::tallest_font_height(), 42);
}

}  // namespace
}  // namespace fonts_test
