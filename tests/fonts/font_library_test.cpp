// The library's font operations: registration by file pattern, selection, description, extents
// and text drawn along the nine text vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "font_support.h"
#include "platform/graphics/fon_select.h"

namespace fonts_test {
namespace {

using namespace platform;

bool same_lower(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// ---- registration -------------------------------------------------------------------------

TEST_F(FontMachine, registering_the_bundled_directory_counts_every_strike_and_face) {
  EXPECT_EQ(register_bundled(), 3 * 10 + 3);
  EXPECT_EQ(fonts().faces.size(), 33u);
  _unregisterfonts();
  EXPECT_TRUE(fonts().faces.empty());
  EXPECT_EQ(fonts().settings.current, -1);
}

TEST_F(FontMachine, file_patterns_match_case_insensitively_with_either_separator) {
  register_face(raster_face("A", 8), "one.fon");
  register_face(raster_face("B", 8), "Two.FoN");
  _unregisterfonts();
  write_bytes(scratch_ / "notes.txt", Bytes{1, 2, 3});
  std::string dir = scratch_.string();
  std::string dos = dir;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  const std::tuple<std::string, int> cases[] = {
      {dir + "/*.FON", 2},       {dos + "\\*.fon", 2},  {dir + "\\T?O.FON", 1},
      {dir + "/*", 2},            {dir + "/o*", 1},      {dir + "/*.TXT", -3},
      {dir + "/*.BMP", -1},       {dir + "/nowhere/*.FON", -1},
  };
  for (const auto& [pattern, count] : cases) {
    EXPECT_EQ(_registerfonts(pattern.c_str()), count) << pattern;
    _unregisterfonts();
  }
  std::filesystem::current_path(scratch_);
  EXPECT_EQ(_registerfonts("*.FON"), 2);
}

TEST_F(FontMachine, a_damaged_file_registers_nothing_while_its_neighbours_register) {
  Bytes good = fontgen::write_fon({fontgen::write_fnt(raster_face("Good", 8))}, "G", "F");
  Bytes bad = good;
  bad.resize(bad.size() / 2);
  write_bytes(scratch_ / "GOOD.FON", good);
  write_bytes(scratch_ / "BAD.FON", bad);
  EXPECT_EQ(_registerfonts((scratch_.string() + "/*.FON").c_str()), 1);
  ASSERT_EQ(fonts().faces.size(), 1u);
  EXPECT_EQ(fonts().faces[0].facename, "Good");
  _unregisterfonts();
  EXPECT_EQ(_registerfonts((scratch_.string() + "/BAD.FON").c_str()), -3);
  EXPECT_TRUE(fonts().faces.empty());
}

// ---- selection -----------------------------------------------------------------------------

// The program's size parts, with the height each raster strike offers nearest.
struct SizePart {
  const char* part;
  int nearest;  // of the strikes 8, 10, 12, 15, 18, 20, 25, 30, 38, 42
};
constexpr SizePart k_parts[] = {{"h4w3b", 8},     {"h10w8b", 10},  {"h12w9b", 12}, {"h15w12b", 15},
                                {"h18w22b", 18},  {"h20w16b", 20}, {"h25w20b", 25}, {"h30w24b", 30},
                                {"h38w32b", 38},  {"h42w35b", 42}};

TEST_F(FontMachine, each_face_at_each_size_part_picks_that_face_at_the_nearest_height) {
  ASSERT_GT(register_bundled(), 0);
  for (const char* face : {"courier", "helv", "tms rmn", "modern", "script", "roman"}) {
    for (const SizePart& s : k_parts) {
      std::string options = std::string("t'") + face + "'" + s.part;
      SCOPED_TRACE(options);
      int16_t index = _setfont(options.c_str());
      ASSERT_GE(index, 0);
      const FontFace& f = fonts().faces[static_cast<std::size_t>(index)];
      _fontinfo info;
      ASSERT_EQ(_getfontinfo(&info), 0);
      EXPECT_TRUE(same_lower(f.facename, face));
      FontOptions o = parse_font_options(s.part);
      if (f.vector) {  // scaled to exactly the cell asked for
        EXPECT_EQ(info.type, 1);
        EXPECT_EQ(info.pixheight, o.height);
        EXPECT_EQ(info.avgwidth, o.width);
      } else {
        EXPECT_EQ(info.type, 0);
        EXPECT_EQ(info.pixheight, s.nearest);
      }
      EXPECT_STREQ(info.facename, f.facename.c_str());
    }
  }
}

TEST_F(FontMachine, option_strings_select_exactly_or_by_best_fit) {
  ASSERT_GT(register_bundled(), 0);
  struct Case {
    const char* options;
    const char* face;  // nullptr: refused
    int height;        // cell height of the result (scaled for vector faces)
  };
  const Case cases[] = {
      {"t'helv'h12", "Helv", 12},               // exact, b absent
      {"T'HELV' H12", "Helv", 12},              // letters in any case, blanks ignored
      {"t'helv'h13", nullptr, 0},               // no 13-pixel strike and no b
      {"t'helv'h13b", "Helv", 12},              // the nearest height
      {"t'helv'h14b", "Helv", 15},
      {"t'helv'h11b", "Helv", 10},              // a tie goes to the first registered
      {"t'nosuch'h12", nullptr, 0},             // an unknown face needs b
      {"t'vgasys'h12w9b", "Modern", 12},        // unknown face, b: a vector face fits exactly
      {"t'courier'", "Courier", 8},             // no size part: the first strike
      {"h30", "Courier", 30},                   // no face: the first that fits
      {"t'modern'h50w20", "Modern", 50},        // vector faces fit every size exactly
      {"t'modern'r", nullptr, 0},               // raster only: Modern is vector
      {"t'modern'rb", "Courier", 8},            // ... and with b any raster face
      {"vh12b", "Modern", 12},
      {"t'helv'fb", "Courier", 8},              // fixed pitch only
      {"t'courier'ph30b", "Helv", 30},          // proportional only
      {"n1", "Courier", 8},                     // the first registered font
      {"n34", nullptr, 0},
      {"n0", nullptr, 0},
      {"", "Courier", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    int16_t index = _setfont(c.options);
    if (c.face == nullptr) {
      EXPECT_LT(index, 0);
      continue;
    }
    ASSERT_GE(index, 0);
    _fontinfo info;
    _getfontinfo(&info);
    EXPECT_STREQ(info.facename, c.face);
    EXPECT_EQ(info.pixheight, c.height);
  }
}

TEST_F(FontMachine, a_refused_option_string_keeps_the_current_font) {
  ASSERT_GT(register_bundled(), 0);
  int16_t index = _setfont("t'tms rmn'h30w24b");
  ASSERT_GE(index, 0);
  EXPECT_LT(_setfont("t'tms rmn'h31"), 0);
  EXPECT_EQ(fonts().settings.current, index);
}

TEST_F(FontMachine, without_fonts_nothing_is_selected_or_described) {
  EXPECT_LT(_setfont("t'helv'h12b"), 0);
  _fontinfo info;
  EXPECT_EQ(_getfontinfo(&info), -1);
  EXPECT_EQ(_getgtextextent("abc"), 0);
  _outgtext("abc");
  EXPECT_EQ(count_of(15), 0);
}

// ---- extents and drawing -------------------------------------------------------------------

TEST_F(FontMachine, the_extent_is_the_sum_of_the_advances) {
  register_face(raster_face("R", 6));  // widths A 2, B 3, C 4, D 2, E 3
  ASSERT_GE(_setfont("t'r'"), 0);
  EXPECT_EQ(_getgtextextent("ABCDE"), 14);
  EXPECT_EQ(_getgtextextent("Z"), 2);  // not in the font: the default character A
  EXPECT_EQ(_getgtextextent(""), 0);
  register_face(vector_face("V"), "V.FON");
  ASSERT_GE(_setfont("t'v'h20w30"), 0);  // 10 units wide become 30 pixels
  EXPECT_EQ(_getgtextextent("ABC"), 90);
}

// Draws "AB" of a 4-row raster face in which A is a 2-wide bar in row 0 and B a 2-wide bar
// in row 3, and answers the lit pixels relative to the start.
class Placement : public FontMachine {
 protected:
  void SetUp() override {
    FontMachine::SetUp();
    FontFace f = raster_face("P", 4, 'A', 'B');
    f.glyphs[0].bitmap = {0xC0, 0, 0, 0};
    f.glyphs[1].bitmap = {0, 0, 0, 0xC0};
    f.glyphs[1].width = 2;
    ASSERT_EQ(register_face(f), 1);
    ASSERT_GE(_setfont("t'p'"), 0);
  }
  std::set<std::pair<int, int>> lit(int x0, int y0) {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < k_screen_height; ++y)
      for (int x = 0; x < k_screen_width; ++x)
        if (at(x, y) == 12) s.insert({x - x0, y - y0});
    return s;
  }
};

TEST_F(Placement, text_runs_along_each_of_the_nine_vectors_from_the_top_left_of_its_cell) {
  using P = std::set<std::pair<int, int>>;
  struct Case {
    int16_t vx, vy;
    P pixels;
    int dx, dy;  // where the position ends up
  };
  const Case cases[] = {
      {1, 0, {{0, 0}, {1, 0}, {2, 3}, {3, 3}}, 4, 0},
      {0, 1, {{0, 0}, {0, -1}, {3, -2}, {3, -3}}, 0, -4},    // upwards: the cell's top at the left
      {-1, 0, {{0, 0}, {-1, 0}, {-2, -3}, {-3, -3}}, -4, 0},  // upside down
      {0, -1, {{0, 0}, {0, 1}, {-3, 2}, {-3, 3}}, 0, 4},      // downwards
      {0, 0, {{0, 0}, {1, 0}, {2, 3}, {3, 3}}, 4, 0},         // keeps the last direction: (1, 0)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vx << "," << c.vy);
    g().fb.pixels.fill(0);
    _setgtextvector(1, 0);
    _setgtextvector(c.vx, c.vy);
    _setvieworg(100, 100);
    _moveto(200, 200);
    _setcolor(12);
    _outgtext("AB");
    EXPECT_EQ(lit(300, 300), c.pixels);
    xycoord p = _getcurrentposition();
    EXPECT_EQ(p.xcoord, 200 + c.dx);
    EXPECT_EQ(p.ycoord, 200 + c.dy);
  }
}

TEST_F(Placement, diagonal_text_is_turned_45_degrees_and_advances_by_its_extent) {
  struct Case {
    int16_t vx, vy;
    int sx, sy;  // screen direction of the text
  };
  const Case cases[] = {{1, 1, 1, -1}, {-1, 1, -1, -1}, {-1, -1, -1, 1}, {1, -1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vx << "," << c.vy);
    g().fb.pixels.fill(0);
    _setgtextvector(c.vx, c.vy);
    _moveto(300, 200);
    _setcolor(12);
    _outgtext("AB");
    std::set<std::pair<int, int>> s = lit(300, 200);
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(s.count({0, 0}));
    // Every lit pixel lies near the diagonal band of the text, on its side of the start.
    for (auto [x, y] : s) {
      double along = (x * c.sx + y * c.sy) / std::sqrt(2.0);
      EXPECT_GE(along, -1.5);
      EXPECT_LE(along, 4.5);
    }
    xycoord p = _getcurrentposition();
    EXPECT_EQ(p.xcoord, 300 + c.sx * 3);  // 4 pixels along the diagonal: round(4 / sqrt 2)
    EXPECT_EQ(p.ycoord, 200 + c.sy * 3);
  }
}

TEST_F(FontMachine, text_is_clipped_at_the_screen_and_leaves_the_background_alone) {
  register_bundled();
  ASSERT_GE(_setfont("t'helv'h42w35b"), 0);
  g().fb.pixels.fill(3);
  _setcolor(14);
  _moveto(620, 460);
  uint64_t before = machine_->clock.now_ns;
  uint64_t gen = g().frame_generation;
  _outgtext("WWWW");
  int lit = count_of(14);
  EXPECT_GT(lit, 0);
  EXPECT_EQ(lit + count_of(3), k_screen_width * k_screen_height);  // transparent: 3 stays
  EXPECT_GT(g().frame_generation, gen);
  // One call plus one pixel cost for every pixel written on the screen.
  EXPECT_EQ(machine_->clock.now_ns - before,
            k_costs.of(Cost::call) + static_cast<uint64_t>(lit) * k_costs.of(Cost::pixel));
  _moveto(-32000, -32000);
  _outgtext("WWWW");
  EXPECT_EQ(count_of(14), lit);
}

TEST_F(FontMachine, vector_text_strokes_scale_to_the_cell_and_turn_with_the_vector) {
  register_face(vector_face("V"));
  ASSERT_GE(_setfont("t'v'h20w30"), 0);  // x by 3, y by 2
  _setcolor(9);
  _moveto(100, 100);
  _outgtext("AB");  // A: (0,0)-(9,0) units; B: (0,9)-(9,9), 10 units on
  for (int x = 100; x <= 127; ++x) EXPECT_EQ(at(x, 100), 9) << x;
  for (int x = 130; x <= 157; ++x) EXPECT_EQ(at(x, 118), 9) << x;
  EXPECT_EQ(count_of(9), 28 + 28);
  g().fb.pixels.fill(0);
  _setgtextvector(0, -1);  // downwards: A's line runs down the screen
  _moveto(100, 100);
  _outgtext("A");
  for (int y = 100; y <= 127; ++y) EXPECT_EQ(at(100, y), 9) << y;
  EXPECT_EQ(count_of(9), 28);
  _fontinfo info;
  _getfontinfo(&info);
  EXPECT_EQ(info.pixheight, 20);
  EXPECT_EQ(info.avgwidth, 30);
  EXPECT_EQ(info.ascent, 16);
  EXPECT_EQ(info.pixwidth, 0);
}

TEST_F(FontMachine, characters_outside_the_font_draw_the_default_character) {
  ASSERT_GT(register_bundled(), 0);
  ASSERT_GE(_setfont("t'modern'h30w24"), 0);
  EXPECT_EQ(_getgtextextent("\xE9"), _getgtextextent("?"));
  _moveto(10, 10);
  _setcolor(2);
  _outgtext("\xE9");
  int unknown = count_of(2);
  g().fb.pixels.fill(0);
  _moveto(10, 10);
  _outgtext("?");
  EXPECT_EQ(count_of(2), unknown);
  EXPECT_GT(unknown, 0);
}

}  // namespace
}  // namespace fonts_test
