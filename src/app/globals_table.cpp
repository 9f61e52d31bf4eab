// The table of the program's globals, and reading and writing a value of it.
#include "app/globals_table.h"

#include <array>
#include <cstring>

#include "app/loop.h"
#include "globals/globals.h"
#include "globals/tool_code.h"
#include "palette/palette.h"

namespace app {

namespace {

// 6-bit channels packed as 0x00BBGGRR.
bool is_color_value(int64_t v) { return (v & ~int64_t{0x3F3F3F}) == 0; }

bool is_tool(int64_t v) {
  using globals::Tool;
  switch (static_cast<Tool>(v)) {
    case Tool::none: case Tool::lined_rectangle: case Tool::lined_ellipse: case Tool::quit:
    case Tool::solid_ellipse: case Tool::filled_rectangle: case Tool::lines: case Tool::no_tool:
    case Tool::text: case Tool::brush: case Tool::flood_fill: case Tool::remap: case Tool::spiral:
    case Tool::arc: case Tool::pie: return true;
  }
  return false;
}
// The lowest and the highest tool code, so that a 16-bit read is in range before is_tool looks.
constexpr int64_t k_tool_lo = static_cast<int64_t>(globals::Tool::none);
constexpr int64_t k_tool_hi = static_cast<int64_t>(globals::Tool::pie);

// Screen colour picks: the colour bar answers -12..16 across the mouse's range.
constexpr int64_t k_pick_lo = -16, k_pick_hi = 16;
constexpr int64_t k_s16_lo = -32768, k_s16_hi = 32767;

}  // namespace

size_t bytes_of(Width w) {
  switch (w) {
    case Width::s8:
    case Width::u8: return 1;
    case Width::s16:
    case Width::u16: return 2;
    case Width::u32: return 4;
  }
  return 0;
}

int64_t value_of(const Global& g, size_t i) {
  const auto* p = static_cast<const uint8_t*>(g.data) + i * bytes_of(g.width);
  switch (g.width) {
    case Width::s8: { int8_t v; std::memcpy(&v, p, 1); return v; }
    case Width::u8: return *p;
    case Width::s16: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case Width::u16: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case Width::u32: { uint32_t v; std::memcpy(&v, p, 4); return v; }
  }
  return 0;
}

void set_value(const Global& g, size_t i, int64_t value) {
  auto* p = static_cast<uint8_t*>(g.data) + i * bytes_of(g.width);
  switch (g.width) {
    case Width::s8: { auto v = static_cast<int8_t>(value); std::memcpy(p, &v, 1); break; }
    case Width::u8: *p = static_cast<uint8_t>(value); break;
    case Width::s16: { auto v = static_cast<int16_t>(value); std::memcpy(p, &v, 2); break; }
    case Width::u16: { auto v = static_cast<uint16_t>(value); std::memcpy(p, &v, 2); break; }
    case Width::u32: { auto v = static_cast<uint32_t>(value); std::memcpy(p, &v, 4); break; }
  }
}

std::vector<Global> globals_table() {
  using C = Carried;
  auto& c = globals::core;
  auto& p = palette::state;
  auto& vc = c.video_config;
  auto& fi = c.font_info;
  // The constant standard palette is reported from a copy: the table's places are writable.
  static std::array<uint32_t, 16> standard_palette;
  standard_palette = palette::c_array3;
  return {
      {"XSCREEN", C::whole, Width::s16, &c.XSCREEN, 1, 263, 263},
      {"YSCREEN", C::whole, Width::s16, &c.YSCREEN, 1, 193, 193},
      {"MX", C::drawing, Width::s16, &c.MX, 1, 0, 639},
      {"MY", C::drawing, Width::s16, &c.MY, 1, 0, 479},
      {"size", C::whole, Width::s16, &c.size, 1, 1, 10},
      {"font1", C::whole, Width::s16, &c.font1, 1, 1, 13},
      {"ipick", C::whole, Width::s8, &c.ipick, 1, 0, 4},
      {"fill_on", C::whole, Width::u8, &c.fill_on, 1, 0, 1},
      {"bshape", C::whole, Width::s16, &c.bshape, 1, 1, 5},  // the brush dialog answers only these
      {"bsize", C::whole, Width::s16, &c.bsize, 1, 1, 20},
      {"clearscreen", C::whole, Width::u8, &c.clearscreen, 1, 0, 1},
      {"soundon", C::whole, Width::u8, &c.soundon, 1, 0, 1},
      {"mirror_on", C::whole, Width::u8, &c.mirror_on, 1, 0, 1},
      {"scroll_flag", C::whole, Width::u8, &c.scroll_flag, 1, 0, 1},
      {"oldcolor", C::whole, Width::s16, &c.oldcolor, 1, 0, 15},
      {"border", C::drawing, Width::s16, &c.border, 1, k_pick_lo, k_pick_hi},
      {"mtype", C::whole, Width::s16, &c.mtype, 1, -1, 4},
      {"saved_linestyle", C::whole, Width::u16, &c.saved_linestyle, 1, 0, 0xFFFF},
      {"draw_color", C::whole, Width::s16, &c.draw_color, 1, k_pick_lo, k_pick_hi},
      {"color_used", C::drawing, Width::u8, c.color_used.data(), 16, 0, 1},
      {"fillmask_table", C::whole, Width::u8, c.fillmask_table.data(), 40, 0, 255},
      {"video_config.numxpixels", C::whole, Width::s16, &vc.numxpixels, 1, k_s16_lo, k_s16_hi},
      {"video_config.numypixels", C::whole, Width::s16, &vc.numypixels, 1, k_s16_lo, k_s16_hi},
      {"video_config.numtextcols", C::whole, Width::s16, &vc.numtextcols, 1, k_s16_lo, k_s16_hi},
      {"video_config.numtextrows", C::whole, Width::s16, &vc.numtextrows, 1, k_s16_lo, k_s16_hi},
      {"video_config.numcolors", C::whole, Width::s16, &vc.numcolors, 1, k_s16_lo, k_s16_hi},
      {"video_config.bitsperpixel", C::whole, Width::s16, &vc.bitsperpixel, 1, k_s16_lo, k_s16_hi},
      {"video_config.numvideopages", C::whole, Width::s16, &vc.numvideopages, 1, k_s16_lo, k_s16_hi},
      {"video_config.mode", C::whole, Width::s16, &vc.mode, 1, k_s16_lo, k_s16_hi},
      {"video_config.adapter", C::whole, Width::s16, &vc.adapter, 1, k_s16_lo, k_s16_hi},
      {"video_config.monitor", C::whole, Width::s16, &vc.monitor, 1, k_s16_lo, k_s16_hi},
      {"video_config.memory", C::whole, Width::s16, &vc.memory, 1, k_s16_lo, k_s16_hi},
      {"font_info.type", C::whole, Width::s16, &fi.type, 1, 0, 1},
      {"font_info.ascent", C::whole, Width::s16, &fi.ascent, 1, 0, k_s16_hi},
      {"font_info.pixwidth", C::whole, Width::s16, &fi.pixwidth, 1, 0, k_s16_hi},
      {"font_info.pixheight", C::whole, Width::s16, &fi.pixheight, 1, 0, k_s16_hi},
      {"font_info.avgwidth", C::whole, Width::s16, &fi.avgwidth, 1, 0, k_s16_hi},
      {"font_info.filename", C::whole, Width::u8, fi.filename, sizeof fi.filename, 0, 255, nullptr, true},
      {"font_info.facename", C::whole, Width::u8, fi.facename, sizeof fi.facename, 0, 255, nullptr, true},
      {"r", C::drawing, Width::s16, &p.r, 1, 0, 64},
      {"g", C::drawing, Width::s16, &p.g, 1, 0, 64},
      {"b", C::drawing, Width::s16, &p.b, 1, 0, 64},
      {"c_array", C::drawing, Width::u32, p.c_array.data(), 16, 0, 0x3F3F3F, is_color_value},
      {"c_array3", C::report, Width::u32, standard_palette.data(), 16, 0, 0x3F3F3F, is_color_value},
      {"type", C::whole, Width::s16, &loop.type, 1, k_tool_lo, k_tool_hi, is_tool},
      {"oldtype", C::whole, Width::s16, &loop.oldtype, 1, k_tool_lo, k_tool_hi, is_tool},
      {"esc_flag", C::report, Width::u8, &loop.esc_flag, 1, 0, 1},
      // Not in the state file's list of globals, but a resumed session needs them: the brush
      // icon the shape box shows, and the mouse position the readout was last drawn for.
      {"shapebox_buffer", C::session, Width::u8, globals::buffers.shapebox_buffer.data(),
       static_cast<uint16_t>(globals::buffers.shapebox_buffer.size()), 0, 255},
      {"h", C::session, Width::s16, &loop.h, 1, 0, 639},
      {"v", C::session, Width::s16, &loop.v, 1, 0, 479},
  };
}

}  // namespace app
