// The program's globals for the host's snapshots: one table of every global by name, where it
// lives, which snapshots carry it and the values it can hold. A snapshot is the table's values;
// a restore reads and checks all of them before it sets any.
//
// Blob: u16 field count, then per field: u8 name length, the name, u8 width, u16 count, and
// count values little-endian of that width.
#include "app/snapshot.h"

#include <cstring>
#include <optional>

#include "app/loop.h"
#include "globals/globals.h"
#include "globals/tool_code.h"
#include "palette/palette.h"
#include "platform/machine/pc.h"
#include "workspace/layout.h"

namespace app {

namespace {

using platform::SnapshotScope;

// The codes are written into the blob as one byte per field and compared again by restore, so
// renumbering one makes snapshots saved earlier fail the size check.
enum class Width : uint8_t { s8 = 1, u8 = 2, s16 = 3, u16 = 4, u32 = 5 };

// Gives both the step between items in memory and the bytes per value in the blob, so get, set,
// save and restore agree on the layout. A value outside the enum gives 0.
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

// One row ties a blob name to live memory. Width and count must match the member exactly, because
// get and set step through raw bytes by them and nothing checks the pointer's type.
struct Field {
  const char* name;
  SnapshotScope scope;  // drawing fields are in both scopes
  Width width;
  void* data;
  uint16_t count;
  // Both bounds are inclusive. 64 bits hold negative 16-bit values and the whole u32 range in one
  // type, so a single comparison serves every width.
  int64_t lo, hi;
  bool (*valid)(int64_t) = nullptr;  // a further test of each value
};

// The copy into a local of the exact width makes the widening right: bytes FF FF come back as -1
// for s16 but as 65535 for u16. The index must be below count; it is not checked here.
int64_t get(const Field& f, size_t i) {
  const auto* p = static_cast<const uint8_t*>(f.data) + i * bytes_of(f.width);
  switch (f.width) {
    case Width::s8: { int8_t v; std::memcpy(&v, p, 1); return v; }
    case Width::u8: return *p;
    case Width::s16: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case Width::u16: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case Width::u32: { uint32_t v; std::memcpy(&v, p, 4); return v; }
  }
  return 0;
}

// Narrows the value without looking at the row's limits, so callers must have checked them first,
// as restore does before its write loop.
void set(const Field& f, size_t i, int64_t value) {
  auto* p = static_cast<uint8_t*>(f.data) + i * bytes_of(f.width);
  switch (f.width) {
    case Width::s8: { auto v = static_cast<int8_t>(value); std::memcpy(p, &v, 1); break; }
    case Width::u8: *p = static_cast<uint8_t>(value); break;
    case Width::s16: { auto v = static_cast<int16_t>(value); std::memcpy(p, &v, 2); break; }
    case Width::u16: { auto v = static_cast<uint16_t>(value); std::memcpy(p, &v, 2); break; }
    case Width::u32: { auto v = static_cast<uint32_t>(value); std::memcpy(p, &v, 4); break; }
  }
}

// 6-bit channels packed as 0x00BBGGRR.
bool is_color_value(int64_t v) { return (v & ~int64_t{0x3F3F3F}) == 0; }

// A code that matches none of the listed tools falls out of the switch and is refused, so a new
// tool has to be listed here before a snapshot holding it can be restored.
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

// Row order is the order in which save writes the fields; restore looks rows up by name, so moving
// a row does not break old blobs, while renaming one does.
std::vector<Field> fields() {
  using S = SnapshotScope;
  // These are references, so the addresses taken below are those of the globals themselves and set
  // writes straight into them.
  auto& c = globals::core;
  auto& p = palette::state;
  // The whole record travels as one run of sizeof vc / 2 signed 16-bit values, which fits only
  // while it is made up of 16-bit members.
  auto& vc = c.video_config;
  auto& fi = c.font_info;
  return {
      // What the drawing area depends on: undo and redo bring these back with its pixels.
      {"MX", S::drawing, Width::s16, &c.MX, 1, 0, 639},
      {"MY", S::drawing, Width::s16, &c.MY, 1, 0, 479},
      {"border", S::drawing, Width::s16, &c.border, 1, k_pick_lo, k_pick_hi},
      {"color_used", S::drawing, Width::u8, c.color_used.data(), 16, 0, 1},
      {"c_array", S::drawing, Width::u32, p.c_array.data(), 16, 0, 0x3F3F3F, is_color_value},
      {"r", S::drawing, Width::s16, &p.r, 1, 0, 64},
      {"g", S::drawing, Width::s16, &p.g, 1, 0, 64},
      {"b", S::drawing, Width::s16, &p.b, 1, 0, 64},
      // The tool settings and everything else: only a whole snapshot carries them.
      {"XSCREEN", S::whole, Width::s16, &c.XSCREEN, 1, 263, 263},
      {"YSCREEN", S::whole, Width::s16, &c.YSCREEN, 1, 193, 193},
      {"size", S::whole, Width::s16, &c.size, 1, 1, 10},
      {"font1", S::whole, Width::s16, &c.font1, 1, 1, 13},
      {"ipick", S::whole, Width::s8, &c.ipick, 1, 0, 4},
      {"fill_on", S::whole, Width::u8, &c.fill_on, 1, 0, 1},
      {"fillmask_table", S::whole, Width::u8, c.fillmask_table.data(), 40, 0, 255},
      {"bshape", S::whole, Width::s16, &c.bshape, 1, -1, 8},
      {"bsize", S::whole, Width::s16, &c.bsize, 1, 1, 20},
      {"clearscreen", S::whole, Width::u8, &c.clearscreen, 1, 0, 1},
      {"soundon", S::whole, Width::u8, &c.soundon, 1, 0, 1},
      {"mirror_on", S::whole, Width::u8, &c.mirror_on, 1, 0, 1},
      {"scroll_flag", S::whole, Width::u8, &c.scroll_flag, 1, 0, 1},
      {"oldcolor", S::whole, Width::s16, &c.oldcolor, 1, 0, 15},
      {"mtype", S::whole, Width::s16, &c.mtype, 1, -1, 4},
      {"saved_linestyle", S::whole, Width::u16, &c.saved_linestyle, 1, 0, 0xFFFF},
      {"draw_color", S::whole, Width::s16, &c.draw_color, 1, k_pick_lo, k_pick_hi},
      {"video_config", S::whole, Width::s16, &vc, sizeof vc / 2, -32768, 32767},
      {"font_info.type", S::whole, Width::s16, &fi.type, 1, 0, 1},
      {"font_info.ascent", S::whole, Width::s16, &fi.ascent, 1, 0, 32767},
      {"font_info.pixwidth", S::whole, Width::s16, &fi.pixwidth, 1, 0, 32767},
      {"font_info.pixheight", S::whole, Width::s16, &fi.pixheight, 1, 0, 32767},
      {"font_info.avgwidth", S::whole, Width::s16, &fi.avgwidth, 1, 0, 32767},
      {"font_info.filename", S::whole, Width::u8, fi.filename, sizeof fi.filename, 0, 255},
      {"font_info.facename", S::whole, Width::u8, fi.facename, sizeof fi.facename, 0, 255},
      {"shapebox_buffer", S::whole, Width::u8, globals::buffers.shapebox_buffer.data(),
       static_cast<uint16_t>(globals::buffers.shapebox_buffer.size()), 0, 255},
      {"type", S::whole, Width::s16, &loop.type, 1, k_tool_lo, k_tool_hi, is_tool},
      {"oldtype", S::whole, Width::s16, &loop.oldtype, 1, k_tool_lo, k_tool_hi, is_tool},
      {"h", S::whole, Width::s16, &loop.h, 1, 0, 639},
      {"v", S::whole, Width::s16, &loop.v, 1, 0, 479},
  };
}

// A whole snapshot takes every row; a drawing snapshot takes only the rows marked drawing.
bool in_scope(const Field& f, SnapshotScope scope) {
  return scope == SnapshotScope::whole || f.scope == SnapshotScope::drawing;
}

// Writes the lowest n bytes, least significant first: 263 in two bytes becomes 7, 1. Higher bytes
// are dropped, so a negative value widened to 64 bits still leaves its proper 16-bit pattern.
void put(std::vector<uint8_t>& out, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> save(SnapshotScope scope) {
  const std::vector<Field> table = fields();
  std::vector<uint8_t> out;
  size_t n = 0;
  // The count stands ahead of the fields in the blob, so the table is walked once to count and
  // again to write, with the same scope test both times.
  for (const Field& f : table) n += in_scope(f, scope) ? 1 : 0;
  put(out, n, 2);
  for (const Field& f : table) {
    if (!in_scope(f, scope)) continue;
    const size_t len = std::strlen(f.name);
    // The length has a single byte, so a field name may be at most 255 characters long. The row MX
    // takes 8 bytes in all: 1 for length, 2 for name, 1 for width, 2 for count and 2 for value.
    put(out, len, 1);
    out.insert(out.end(), f.name, f.name + len);
    put(out, static_cast<uint8_t>(f.width), 1);
    put(out, f.count, 2);
    for (size_t i = 0; i < f.count; ++i) put(out, static_cast<uint64_t>(get(f, i)), bytes_of(f.width));
  }
  return out;
}

// Reads little-endian values off the front of a blob; every read is bounds-checked.
struct Reader {
  std::span<const uint8_t> data;
  size_t at = 0;
  std::optional<uint64_t> take(size_t n) {
    // The position never passes the end, so this subtraction cannot wrap. A read that does not fit
    // leaves the position where it was.
    if (data.size() - at < n) return std::nullopt;
    uint64_t v = 0;
    // Each byte is widened to 64 bits before the shift, so a high byte of a u32 cannot spill into
    // a sign bit.
    for (size_t i = 0; i < n; ++i) v |= uint64_t{data[at + i]} << (8 * i);
    at += n;
    return v;
  }
};

// take returns the bytes zero-extended; narrowing to the field's width brings the sign back, so
// 0xFFFF is -1 as s16 and stays 65535 as u16.
int64_t as_signed(uint64_t raw, Width w) {
  switch (w) {
    case Width::s8: return static_cast<int8_t>(raw);
    case Width::s16: return static_cast<int16_t>(raw);
    default: return static_cast<int64_t>(raw);
  }
}

// A text field must end within its array, so the program never reads past it.
bool text_ends(const Field& f, const std::vector<int64_t>& values) {
  // Only these two rows hold text. Other byte lists, such as fillmask_table, may properly contain
  // no zero and pass untested.
  if (std::strcmp(f.name, "font_info.filename") != 0 && std::strcmp(f.name, "font_info.facename") != 0) {
    return true;
  }
  for (int64_t v : values) {
    if (v == 0) return true;
  }
  return false;
}

// Each refusal uses the comma operator to set the message and return false in one statement. Since
// the globals are written only at the end, a refused blob leaves them as they were.
bool restore(SnapshotScope scope, std::span<const uint8_t> data, bool apply, std::string& error) {
  const std::vector<Field> table = fields();
  Reader in{data};
  // Decoded values wait here by table row. Rows outside the scope stay empty, so the write loop at
  // the end passes over them.
  std::vector<std::vector<int64_t>> values(table.size());
  std::vector<bool> seen(table.size(), false);
  const auto count = in.take(2);
  if (!count) return error = "the program's globals are cut short", false;
  for (uint64_t k = 0; k < *count; ++k) {
    const auto len = in.take(1);
    // The name is taken straight from the span, not through take, so its length needs its own
    // check against the bytes left.
    if (!len || data.size() - in.at < *len) return error = "the program's globals are cut short", false;
    const std::string name(reinterpret_cast<const char*>(data.data() + in.at), *len);
    in.at += *len;
    const auto width = in.take(1);
    const auto n = in.take(2);
    if (!width || !n) return error = "the program's globals are cut short", false;
    size_t index = table.size();
    for (size_t i = 0; i < table.size(); ++i) {
      // Only rows in scope can match, so a tool setting such as size inside a drawing blob counts
      // as unknown.
      if (in_scope(table[i], scope) && name == table[i].name) index = i;
    }
    // A repeated field is refused with the same message as an unknown one. The index test comes
    // first because seen has no entry at table.size().
    if (index == table.size() || seen[index]) return error = "unknown global \"" + name + "\"", false;
    const Field& f = table[index];
    // The values below are read by the row's own width and count, so both must agree with the blob
    // or the reader would lose its place for the following fields.
    if (*width != static_cast<uint8_t>(f.width) || *n != f.count) {
      return error = "global \"" + name + "\" has the wrong size", false;
    }
    seen[index] = true;
    for (size_t i = 0; i < f.count; ++i) {
      const auto raw = in.take(bytes_of(f.width));
      if (!raw) return error = "the program's globals are cut short", false;
      const int64_t v = as_signed(*raw, f.width);
      // The range is tested before the further check, so is_tool casts only values between the
      // tool limits. For MX, raw 0xFFFF becomes -1, falls below 0 and is refused.
      if (v < f.lo || v > f.hi || (f.valid != nullptr && !f.valid(v))) {
        return error = "global \"" + name + "\" is out of range", false;
      }
      values[index].push_back(v);
    }
    if (!text_ends(f, values[index])) return error = "global \"" + name + "\" is out of range", false;
  }
  if (in.at != data.size()) return error = "the program's globals have extra bytes", false;
  // Unknown and repeated names are already refused, so after this loop each row in scope has been
  // read exactly once. A blob with a field count of 0 and nothing after it stops here, with MX
  // reported missing.
  for (size_t i = 0; i < table.size(); ++i) {
    if (in_scope(table[i], scope) && !seen[i]) {
      return error = std::string("global \"") + table[i].name + "\" is missing", false;
    }
  }
  // With apply false the call is a dry run: the same checks and messages, but no global changes.
  if (!apply) return true;
  for (size_t i = 0; i < table.size(); ++i) {
    for (size_t j = 0; j < values[i].size(); ++j) set(table[i], j, values[i][j]);
  }
  return true;
}

}  // namespace

// Hands over functions, not values: save and restore build the table when they are called, so they
// work on the globals as they are at that moment.
void register_snapshot() {
  platform::ProgramSnapshot hooks;
  hooks.drawing_area = {workspace::k_area_left, workspace::k_area_top, workspace::k_area_right,
                        workspace::k_area_bottom};
  hooks.save = save;
  hooks.restore = restore;
  platform::register_program_snapshot(std::move(hooks));
}

}  // namespace app
