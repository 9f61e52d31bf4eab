// Test support for fonts: a fresh machine per test, the bundled font directory, small faces
// built in memory, and a scratch directory that is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "fon_writer.h"
#include "platform/graphics/font_registry.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/machine.h"

namespace fonts_test {

using Bytes = std::vector<uint8_t>;

inline std::string bundled_dir() { return QUORLITH_FONT_DIR; }

inline Bytes read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A raster face of `first`..`last`: glyph k is (2 + k % 3) pixels wide, its pixels set where
// (x + y + k) is even. Small, but every glyph differs.
inline platform::FontFace raster_face(const std::string& name, int height, uint8_t first = 'A',
                                      uint8_t last = 'E') {
  platform::FontFace f;
  f.facename = name;
  f.pixheight = static_cast<int16_t>(height);
  f.ascent = static_cast<int16_t>(height - 1);
  f.first_char = first;
  f.last_char = last;
  f.default_char = first;
  f.pitch_and_family = 1;
  for (int k = 0; k <= last - first; ++k) {
    platform::FontGlyph g;
    g.width = static_cast<int16_t>(2 + k % 3);
    g.bitmap.assign(static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < g.width; ++x)
        if ((x + y + k) % 2 == 0) g.bitmap[static_cast<std::size_t>(y)] |= 0x80 >> x;
    f.glyphs.push_back(g);
  }
  f.avgwidth = 3;
  f.maxwidth = 4;
  return f;
}

// A vector face of 'A'..'C', cell 10 x 10 units: 'A' a line from (0,0) to (9,0), 'B' a move
// to (0,9) and a line to (9,9), 'C' nothing but an advance.
inline platform::FontFace vector_face(const std::string& name) {
  platform::FontFace f;
  f.vector = true;
  f.facename = name;
  f.pixheight = 10;
  f.ascent = 8;
  f.first_char = 'A';
  f.last_char = 'C';
  f.default_char = 'C';
  f.avgwidth = 10;
  f.maxwidth = 10;
  platform::FontGlyph a, b, c;
  a.width = b.width = c.width = 10;
  a.strokes = {9, 0};
  b.strokes = {platform::k_pen_up, 0, 9, 9, 0};
  f.glyphs = {a, b, c};
  return f;
}

// A fresh machine in graphics mode with nothing registered.
class FontMachine : public ::testing::Test {
 protected:
  std::unique_ptr<platform::Machine> machine_ = std::make_unique<platform::Machine>();
  platform::MachineBinding binding_{*machine_};
  std::filesystem::path scratch_;
  std::filesystem::path old_cwd_ = std::filesystem::current_path();

  void SetUp() override {
    ASSERT_EQ(platform::_setvideomode(platform::_MAXRESMODE), 30);
    scratch_ = std::filesystem::temp_directory_path() /
               ("quorlith-fonts-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(scratch_);
    std::filesystem::create_directories(scratch_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(scratch_);
  }

  platform::FontRegistry& fonts() { return machine_->fonts; }
  platform::GraphicsState& g() { return machine_->graphics; }
  uint8_t at(int x, int y) { return g().fb.row(y)[x]; }
  int count_of(uint8_t index) {
    int n = 0;
    for (uint8_t p : g().fb.pixels) n += p == index;
    return n;
  }
  // Registers the bundled faces.
  int register_bundled() { return platform::_registerfonts((bundled_dir() + "/*.FON").c_str()); }
  // Registers one in-memory face from a file in the scratch directory.
  int register_face(const platform::FontFace& f, const std::string& name = "T.FON") {
    write_bytes(scratch_ / name, fontgen::write_fon({fontgen::write_fnt(f)}, "T", "FONTRES"));
    return platform::_registerfonts((scratch_.string() + "/" + name).c_str());
  }
};

}  // namespace fonts_test
