// The program's globals for the host's snapshots: the values of the globals table that undo or a
// saved session carries. A restore reads and checks all of them before it sets any.
//
// Blob: u16 field count, then per field: u8 name length, the name, u8 width code (Width), u16
// count, and count values little-endian of that width.
#include "app/globals_snapshot.h"

#include <cstring>
#include <optional>

#include "app/globals_table.h"
#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "workspace/layout.h"

namespace app {

namespace {

using platform::SnapshotScope;

bool in_scope(const Global& g, SnapshotScope scope) {
  switch (g.carried) {
    case Carried::drawing: return true;
    case Carried::whole:
    case Carried::session: return scope == SnapshotScope::whole;
    case Carried::report: return false;
  }
  return false;
}

void put(std::vector<uint8_t>& out, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The current font's file: its path names the folders (the home folder, the user's name) of the
// machine it was registered on, so a whole snapshot keeps only the file's own name, and a
// restore puts back the path of the font the library has set when it is that same file.
bool is_font_path(const Global& g) { return g.data == static_cast<void*>(globals::core.font_info.filename); }

const char* base_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != 0; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

void restore_font_path() {
  platform::_fontinfo set;
  char* kept = globals::core.font_info.filename;
  if (platform::_getfontinfo(&set) != 0 || std::strcmp(base_name(set.filename), base_name(kept)) != 0) return;
  std::memcpy(kept, set.filename, sizeof set.filename);
}

std::vector<uint8_t> save(SnapshotScope scope) {
  const std::span<const Global> table = globals_table();
  std::vector<uint8_t> out;
  size_t n = 0;
  for (const Global& f : table) n += in_scope(f, scope) ? 1 : 0;
  put(out, n, 2);
  for (const Global& f : table) {
    if (!in_scope(f, scope)) continue;
    const size_t len = std::strlen(f.name);
    put(out, len, 1);
    out.insert(out.end(), f.name, f.name + len);
    put(out, static_cast<uint8_t>(f.width), 1);
    put(out, f.count, 2);
    if (scope == SnapshotScope::whole && is_font_path(f)) {
      const char* base = base_name(globals::core.font_info.filename);
      const size_t length = std::strlen(base);
      for (size_t i = 0; i < f.count; ++i) put(out, i < length ? static_cast<uint8_t>(base[i]) : 0, 1);
      continue;
    }
    for (size_t i = 0; i < f.count; ++i) put(out, static_cast<uint64_t>(value_of(f, i)), bytes_of(f.width));
  }
  return out;
}

// Reads little-endian values off the front of a blob; every read is bounds-checked.
struct Reader {
  std::span<const uint8_t> data;
  size_t at = 0;
  std::optional<uint64_t> take(size_t n) {
    if (data.size() - at < n) return std::nullopt;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t{data[at + i]} << (8 * i);
    at += n;
    return v;
  }
};

int64_t as_signed(uint64_t raw, Width w) {
  switch (w) {
    case Width::s8: return static_cast<int8_t>(raw);
    case Width::s16: return static_cast<int16_t>(raw);
    default: return static_cast<int64_t>(raw);
  }
}

// A text must end within its array, so the program never reads past it.
bool text_ends(const Global& f, const std::vector<int64_t>& values) {
  if (!f.text) return true;
  for (int64_t v : values) {
    if (v == 0) return true;
  }
  return false;
}

bool restore(SnapshotScope scope, std::span<const uint8_t> data, bool apply, std::string& error) {
  const std::span<const Global> table = globals_table();
  Reader in{data};
  std::vector<std::vector<int64_t>> values(table.size());
  std::vector<bool> seen(table.size(), false);
  const auto count = in.take(2);
  if (!count) return error = "the program's globals are cut short", false;
  for (uint64_t k = 0; k < *count; ++k) {
    const auto len = in.take(1);
    if (!len || data.size() - in.at < *len) return error = "the program's globals are cut short", false;
    const std::string name(reinterpret_cast<const char*>(data.data() + in.at), *len);
    in.at += *len;
    const auto width = in.take(1);
    const auto n = in.take(2);
    if (!width || !n) return error = "the program's globals are cut short", false;
    size_t index = table.size();
    for (size_t i = 0; i < table.size(); ++i) {
      if (in_scope(table[i], scope) && name == table[i].name) index = i;
    }
    if (index == table.size()) return error = "unknown global " + platform::quoted(name), false;
    if (seen[index]) return error = "global " + platform::quoted(name) + " appears twice", false;
    const Global& f = table[index];
    if (*width != static_cast<uint8_t>(f.width) || *n != f.count) {
      return error = "global " + platform::quoted(name) + " has the wrong size", false;
    }
    seen[index] = true;
    for (size_t i = 0; i < f.count; ++i) {
      const auto raw = in.take(bytes_of(f.width));
      if (!raw) return error = "the program's globals are cut short", false;
      const int64_t v = as_signed(*raw, f.width);
      if (v < f.lo || v > f.hi || (f.valid != nullptr && !f.valid(v))) {
        return error = "global " + platform::quoted(name) + " is out of range", false;
      }
      values[index].push_back(v);
    }
    if (!text_ends(f, values[index])) return error = "global " + platform::quoted(name) + " is out of range", false;
  }
  if (in.at != data.size()) return error = "the program's globals have extra bytes", false;
  for (size_t i = 0; i < table.size(); ++i) {
    if (in_scope(table[i], scope) && !seen[i]) {
      return error = std::string("global \"") + table[i].name + "\" is missing", false;
    }
  }
  if (!apply) return true;
  for (size_t i = 0; i < table.size(); ++i) {
    for (size_t j = 0; j < values[i].size(); ++j) set_value(table[i], j, values[i][j]);
  }
  if (scope == SnapshotScope::whole) restore_font_path();
  return true;
}

}  // namespace

void register_globals_snapshot() {
  platform::ProgramSnapshot hooks;
  hooks.drawing_area = {workspace::k_area_left, workspace::k_area_top, workspace::k_area_right,
                        workspace::k_area_bottom};
  hooks.save = save;
  hooks.restore = restore;
  platform::register_program_snapshot(std::move(hooks));
}

}  // namespace app
