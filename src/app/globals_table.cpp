// The table of the program's globals, and reading and writing a value of it.
#include "app/globals_table.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "app/loop.h"
#include "fonts/fonts.h"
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

// ---- typed entries --------------------------------------------------------------------------

template <class>
[[maybe_unused]] constexpr bool k_no_width = false;  // clang counts it unused: only a failing assertion reads it

template <class T>
consteval Width width_of() {
  if constexpr (std::is_enum_v<T>) {
    return width_of<std::underlying_type_t<T>>();
  } else if constexpr (std::is_same_v<T, int8_t>) {
    return Width::s8;
  } else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, char> || std::is_same_v<T, std::byte>) {
    return Width::u8;
  } else if constexpr (std::is_same_v<T, int16_t>) {
    return Width::s16;
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    return Width::u16;
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return Width::u32;
  } else {
    static_assert(k_no_width<T>, "a global must be an 8-, 16- or 32-bit integer, an enum of one, a char or a byte");
    return Width::u8;  // not reached: the assertion stops the build
  }
}

struct Limits {
  int64_t lo, hi;
};

constexpr Limits limits_of(Width w) {
  switch (w) {
    case Width::s8: return {INT8_MIN, INT8_MAX};
    case Width::u8: return {0, UINT8_MAX};
    case Width::s16: return {INT16_MIN, INT16_MAX};
    case Width::u16: return {0, UINT16_MAX};
    case Width::u32: return {0, UINT32_MAX};
  }
  return {0, -1};
}

// Not constexpr: the table is built at compile time, so reaching this is a build error there.
void limits_beyond_what_the_type_holds() {}
void list_too_long_for_a_snapshot() {}

template <class T>
consteval Global make(const char* name, Carried carried, T* data, size_t count, Limits limits, bool (*valid)(int64_t),
                      bool text) {
  constexpr Width w = width_of<T>();
  if (limits.lo > limits.hi || limits.lo < limits_of(w).lo || limits.hi > limits_of(w).hi) {
    limits_beyond_what_the_type_holds();
  }
  if (count > UINT16_MAX) list_too_long_for_a_snapshot();
  return {name, carried, w, data, static_cast<uint16_t>(count), limits.lo, limits.hi, valid, text};
}

// A member of one value, any its type holds or those within `limits`.
template <class T>
consteval Global one(const char* name, Carried carried, T& member) {
  return make(name, carried, &member, 1, limits_of(width_of<T>()), nullptr, false);
}
template <class T>
consteval Global one(const char* name, Carried carried, T& member, Limits limits, bool (*valid)(int64_t) = nullptr) {
  return make(name, carried, &member, 1, limits, valid, false);
}

// A list: every item any value its type holds or within `limits`.
template <class T, size_t N>
consteval Global list(const char* name, Carried carried, std::array<T, N>& member) {
  return make(name, carried, member.data(), N, limits_of(width_of<T>()), nullptr, false);
}
template <class T, size_t N>
consteval Global list(const char* name, Carried carried, std::array<T, N>& member, Limits limits,
                      bool (*valid)(int64_t) = nullptr) {
  return make(name, carried, member.data(), N, limits, valid, false);
}

// A zero-terminated text in a char array.
template <size_t N>
consteval Global text(const char* name, Carried carried, char (&member)[N]) {
  return make(name, carried, &member[0], N, limits_of(Width::u8), nullptr, true);
}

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

std::span<const Global> globals_table() {
  using C = Carried;
  constexpr auto& c = globals::core;
  constexpr auto& p = palette::state;
  constexpr auto& vc = c.video_config;
  constexpr auto& fi = c.font_info;
  // The constant standard palette is reported from a copy: the table's places are writable.
  static std::array<uint32_t, 16> standard_palette = palette::c_array3;
  static constexpr Global table[] = {
      one("XSCREEN", C::whole, c.XSCREEN, {263, 263}),
      one("YSCREEN", C::whole, c.YSCREEN, {193, 193}),
      one("MX", C::drawing, c.MX, {0, 639}),
      one("MY", C::drawing, c.MY, {0, 479}),
      one("size", C::whole, c.size, {1, fonts::k_sizes.size()}),
      one("font1", C::whole, c.font1, {1, fonts::k_faces.size()}),
      one("ipick", C::whole, c.ipick, {0, 4}),
      one("fill_on", C::whole, c.fill_on, {0, 1}),
      one("bshape", C::whole, c.bshape, {1, 5}),  // the brush dialog answers only these
      one("bsize", C::whole, c.bsize, {1, 20}),
      one("clearscreen", C::whole, c.clearscreen, {0, 1}),
      one("soundon", C::whole, c.soundon, {0, 1}),
      one("mirror_on", C::whole, c.mirror_on, {0, 1}),
      one("scroll_flag", C::whole, c.scroll_flag, {0, 1}),
      one("oldcolor", C::whole, c.oldcolor, {0, 15}),
      one("border", C::drawing, c.border, {k_pick_lo, k_pick_hi}),
      one("mtype", C::whole, c.mtype, {-1, 4}),
      one("saved_linestyle", C::whole, c.saved_linestyle),
      one("draw_color", C::whole, c.draw_color, {k_pick_lo, k_pick_hi}),
      list("color_used", C::drawing, c.color_used, {0, 1}),
      list("fillmask_table", C::whole, c.fillmask_table),
      one("video_config.numxpixels", C::whole, vc.numxpixels),
      one("video_config.numypixels", C::whole, vc.numypixels),
      one("video_config.numtextcols", C::whole, vc.numtextcols),
      one("video_config.numtextrows", C::whole, vc.numtextrows),
      one("video_config.numcolors", C::whole, vc.numcolors),
      one("video_config.bitsperpixel", C::whole, vc.bitsperpixel),
      one("video_config.numvideopages", C::whole, vc.numvideopages),
      one("video_config.mode", C::whole, vc.mode),
      one("video_config.adapter", C::whole, vc.adapter),
      one("video_config.monitor", C::whole, vc.monitor),
      one("video_config.memory", C::whole, vc.memory),
      one("font_info.type", C::whole, fi.type, {0, 1}),
      one("font_info.ascent", C::whole, fi.ascent, {0, INT16_MAX}),
      one("font_info.pixwidth", C::whole, fi.pixwidth, {0, INT16_MAX}),
      one("font_info.pixheight", C::whole, fi.pixheight, {0, INT16_MAX}),
      one("font_info.avgwidth", C::whole, fi.avgwidth, {0, INT16_MAX}),
      text("font_info.filename", C::whole, fi.filename),
      text("font_info.facename", C::whole, fi.facename),
      one("r", C::drawing, p.r, {0, 64}),
      one("g", C::drawing, p.g, {0, 64}),
      one("b", C::drawing, p.b, {0, 64}),
      list("c_array", C::drawing, p.c_array, {0, 0x3F3F3F}, is_color_value),
      list("c_array3", C::report, standard_palette, {0, 0x3F3F3F}, is_color_value),
      one("type", C::whole, app::loop.type, {k_tool_lo, k_tool_hi}, is_tool),
      one("oldtype", C::whole, app::loop.oldtype, {k_tool_lo, k_tool_hi}, is_tool),
      one("esc_flag", C::report, app::loop.esc_flag, {0, 1}),
      // Not in the state file's list of globals, but a resumed session needs them: the brush
      // icon the shape box shows, and the mouse position the readout was last drawn for.
      list("shapebox_buffer", C::session, globals::buffers.shapebox_buffer),
      one("h", C::session, app::loop.h, {0, 639}),
      one("v", C::session, app::loop.v, {0, 479}),
  };
  return table;
}

}  // namespace app
