// Session snapshots and their chunk payload.
//
// Payload: "QRLS", u16 version, u16 zero, u32 length and u32 CRC-32 of the raw bytes, then the raw
// bytes zlib-compressed. Raw: u16 width, u16 height, the screen, 16 u32 palette values, the
// library's settings and the random seed (each_setting), the current font's face (version 2: u8
// 1 and u8 length, its name, u8 vector, s16 pixheight, s16 pixwidth; or u8 0 for none), u32
// length and the program's globals. Little-endian.
#include "platform/session/snapshot.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/host/message_text.h"
#include "platform/machine/machine.h"
#include "platform/session/byte_fields.h"

namespace platform {

namespace {

constexpr uint8_t k_magic[4] = {'Q', 'R', 'L', 'S'};
constexpr size_t k_header = 16;
// Far above any real snapshot (about 310 KB raw), far below what could exhaust memory.
constexpr uint32_t k_max_raw = 4u << 20;
constexpr size_t k_screen_bytes = size_t{k_screen_width} * k_screen_height;

// The values a saved setting may hold, and what a file holding another is told.
struct Limits {
  int64_t lo, hi;
  const char* refusal;
};
constexpr const char* k_bad_setting = "its drawing settings are out of range";
constexpr const char* k_bad_text_position = "its text position is out of range";
constexpr Limits k_any{INT64_MIN, INT64_MAX, nullptr};
constexpr Limits k_color_index{0, 15, k_bad_setting};
constexpr Limits k_flag{0, 1, k_bad_setting};
// One row past the last: where the text position rests after a line ends on the last row.
constexpr Limits k_text_row{1, k_text_rows + 1, k_bad_text_position};
constexpr Limits k_text_col{1, k_text_cols, k_bad_text_position};

// The payload keeps each setting at its type's width: these are the same on every host.
static_assert(sizeof(FontSettings::current) == 4 && sizeof(bool) == 1);

// Every setting a snapshot carries besides the screen, the palette and the program's globals,
// once, in the payload's order, each with the values a file may hold: encode and decode both
// walk it. The structs are bound whole, so a member added to DrawingSettings or FontSettings
// does not build until it is placed here. Version 1 holds the font's index; later ones its face
// (SavedFace, after these).
template <class S, class Visit>
void each_setting(S& s, uint16_t version, Visit&& visit) {
  auto& [color, origin, position, linestyle, fill_solid, fillmask, text_position, text_color] = s.drawing;
  visit(color, k_color_index);
  visit(origin.xcoord, k_any);
  visit(origin.ycoord, k_any);
  visit(position.xcoord, k_any);
  visit(position.ycoord, k_any);
  visit(linestyle, k_any);
  visit(fill_solid, k_flag);
  for (auto& row : fillmask) visit(row, k_any);
  visit(text_position.row, k_text_row);
  visit(text_position.col, k_text_col);
  visit(text_color, k_color_index);
  // Fitted to the registered fonts when a file is opened (fit_font).
  auto& [current, scaled_height, scaled_width, text_vector] = s.font;
  if (version == 1) visit(current, k_any);
  visit(scaled_height, k_any);
  visit(scaled_width, k_any);
  visit(text_vector.xcoord, k_any);
  visit(text_vector.ycoord, k_any);
  visit(s.random_seed, k_any);
}

using Reader = FieldReader;

// Writes a setting little-endian at its type's width.
struct SettingWriter {
  std::vector<uint8_t>& out;
  template <class T>
  void operator()(const T& value, const Limits&) {
    put_fixed(out, static_cast<uint64_t>(value), sizeof(T));
  }
};

// Reads a setting at its type's width and keeps the first refusal of a value out of its limits.
struct SettingReader {
  Reader& in;
  const char* refusal = nullptr;
  template <class T>
  void operator()(T& value, const Limits& limits) {
    const uint64_t raw = in.take_fixed(sizeof(T));
    int64_t v = 0;
    if constexpr (std::is_same_v<T, bool>) {
      v = static_cast<int64_t>(raw);  // the byte itself, so that 2 is refused rather than read as true
      value = raw != 0;
    } else {
      value = static_cast<T>(raw);
      v = value;
    }
    if ((v < limits.lo || v > limits.hi) && refusal == nullptr) refusal = limits.refusal;
  }
};

bool is_color_value(uint32_t v) { return (v & ~uint32_t{0x3F3F3F}) == 0; }

void put_face(std::vector<uint8_t>& out, const std::optional<SavedFace>& face) {
  put_fixed(out, face ? 1 : 0, 1);
  if (!face) return;
  const size_t n = std::min<size_t>(face->facename.size(), 255);
  put_fixed(out, n, 1);
  out.insert(out.end(), face->facename.begin(), face->facename.begin() + static_cast<std::ptrdiff_t>(n));
  put_fixed(out, face->vector ? 1 : 0, 1);
  put_fixed(out, static_cast<uint16_t>(face->pixheight), 2);
  put_fixed(out, static_cast<uint16_t>(face->pixwidth), 2);
}

// False when the bytes cannot be a face (the reader's ok tells a cut short one).
bool take_face(Reader& in, std::optional<SavedFace>& face) {
  const uint64_t present = in.take_fixed(1);
  if (present == 0) return true;
  if (present != 1) return false;
  SavedFace f;
  const auto name = in.take_span(in.take_fixed(1));
  f.facename.assign(name.begin(), name.end());
  const uint64_t vector = in.take_fixed(1);
  f.pixheight = static_cast<int16_t>(in.take_fixed(2));
  f.pixwidth = static_cast<int16_t>(in.take_fixed(2));
  if (vector > 1) return false;
  f.vector = vector == 1;
  face = f;
  return true;
}

SavedFace face_of(const FontFace& f) { return SavedFace{f.facename, f.vector, f.pixheight, f.pixwidth}; }

// "\"Helv\" 18 pixels high" (or "\"Roman\", a stroke font"): a face for a message.
std::string describe(const SavedFace& f) {
  if (f.vector) return quoted(f.facename) + ", a stroke font";
  return quoted(f.facename) + " " + std::to_string(f.pixheight) + " pixels high";
}

// Everything of a snapshot but its screen.
void take_all_but_the_screen(const Machine& m, Snapshot& s) {
  const GraphicsState& g = m.graphics;
  s.palette = g.palette;
  s.drawing = g.settings;
  s.font = m.fonts.settings;
  s.face.reset();
  const int current = m.fonts.settings.current;
  if (current >= 0 && current < static_cast<int>(m.fonts.faces.size())) {
    s.face = face_of(m.fonts.faces[static_cast<size_t>(current)]);
  }
  s.random_seed = m.random.seed;
  s.program = m.program_snapshot.save ? m.program_snapshot.save(SnapshotScope::whole) : std::vector<uint8_t>{};
  s.taken_ns = m.clock.now_ns;
}

}  // namespace

Snapshot take_snapshot(const Machine& m) {
  Snapshot s;
  s.screen.assign(m.graphics.fb.pixels.begin(), m.graphics.fb.pixels.end());
  take_all_but_the_screen(m, s);
  return s;
}

void retake_picture(const Machine& m, Snapshot& s, uint64_t since) {
  const Framebuffer& fb = m.graphics.fb;
  if (s.screen.size() != k_screen_bytes) {
    s.screen.assign(fb.pixels.begin(), fb.pixels.end());
  } else {
    for (int y = 0; y < k_screen_height; ++y) {
      if (fb.changed_since(y, since)) std::memcpy(s.screen.data() + size_t{k_screen_width} * y, fb.row(y), k_screen_width);
    }
  }
  s.palette = m.graphics.palette;
  s.taken_ns = m.clock.now_ns;
}

void retake_snapshot(const Machine& m, Snapshot& s, uint64_t since) {
  retake_picture(m, s, since);
  take_all_but_the_screen(m, s);
}

std::string fit_font(const Machine& m, Snapshot& s) {
  const std::vector<FontFace>& faces = m.fonts.faces;
  std::string missing;
  if (s.face) {
    for (size_t i = 0; i < faces.size(); ++i) {
      if (face_of(faces[i]) == *s.face) {
        s.font.current = static_cast<int>(i);
        return "";
      }
    }
    missing = "its font " + describe(*s.face);
  } else if (s.font.current >= -1 && s.font.current < static_cast<int>(faces.size())) {
    return "";  // no font, or a first version's index that is here
  } else {
    missing = "its font (number " + std::to_string(s.font.current + 1) + " where it was saved)";
  }
  s.font.current = faces.empty() ? -1 : 0;
  return missing + " is not among the fonts here: the text goes on " +
         (faces.empty() ? std::string("with no font") : "in " + describe(face_of(faces[0])));
}

bool check_snapshot(const Machine& m, const Snapshot& s, std::string& error) {
  if (s.font.current < -1 || s.font.current >= static_cast<int>(m.fonts.faces.size())) {
    error = "its font is not among the registered fonts";
    return false;
  }
  if (!m.program_snapshot.restore) {
    error = "the program takes no snapshots";
    return false;
  }
  std::string why;
  if (!m.program_snapshot.restore(SnapshotScope::whole, s.program, false, why)) {
    error = why;
    return false;
  }
  return true;
}

void apply_snapshot(Machine& m, const Snapshot& s) {
  GraphicsState& g = m.graphics;
  std::memcpy(g.fb.pixels.data(), s.screen.data(), k_screen_bytes);
  g.fb.mark_all_changed();
  g.palette = s.palette;
  ++g.frame_generation;
  ++g.palette_generation;
  g.settings = s.drawing;
  m.fonts.settings = s.font;
  m.random.seed = s.random_seed;
  std::string ignored;
  m.program_snapshot.restore(SnapshotScope::whole, s.program, true, ignored);
}

std::vector<uint8_t> encode_snapshot(const Snapshot& s) {
  std::vector<uint8_t> raw;
  raw.reserve(k_screen_bytes + 4096);
  put_fixed(raw, k_screen_width, 2);
  put_fixed(raw, k_screen_height, 2);
  raw.insert(raw.end(), s.screen.begin(), s.screen.end());
  for (uint32_t v : s.palette) put_fixed(raw, v, 4);
  each_setting(s, k_snapshot_version, SettingWriter{raw});
  put_face(raw, s.font.current >= 0 ? s.face : std::nullopt);
  put_fixed(raw, s.program.size(), 4);
  raw.insert(raw.end(), s.program.begin(), s.program.end());

  uLongf packed_len = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(k_header + packed_len);
  compress2(out.data() + k_header, &packed_len, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED);
  out.resize(k_header + packed_len);
  std::vector<uint8_t> header;
  header.insert(header.end(), k_magic, k_magic + 4);
  put_fixed(header, k_snapshot_version, 2);
  put_fixed(header, 0, 2);
  put_fixed(header, raw.size(), 4);
  put_fixed(header, crc32(0L, raw.data(), static_cast<uInt>(raw.size())), 4);
  std::memcpy(out.data(), header.data(), k_header);
  return out;
}

bool decode_snapshot(std::span<const uint8_t> payload, Snapshot& s, std::string& error) {
  auto fail = [&](const char* why) {
    error = why;
    return false;
  };
  Reader head{payload};
  auto magic = head.take_span(4);
  if (!head.ok || std::memcmp(magic.data(), k_magic, 4) != 0) return fail("its session data is not Quorlith's");
  const auto version = static_cast<uint16_t>(head.take_fixed(2));
  head.take_fixed(2);
  const auto raw_len = static_cast<uint32_t>(head.take_fixed(4));
  const auto crc = static_cast<uint32_t>(head.take_fixed(4));
  if (!head.ok) return fail("its session data is cut short");
  if (version > k_snapshot_version) return fail("its session was saved by a newer Quorlith");
  if (version != 1 && version != k_snapshot_version) return fail("its session data has an unknown version");
  if (raw_len > k_max_raw) return fail("its session data is too large");

  std::vector<uint8_t> raw(raw_len);
  uLongf got = raw_len;
  const auto packed = payload.subspan(k_header);
  if (uncompress(raw.data(), &got, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || got != raw_len) {
    return fail("its session data is damaged");
  }
  if (crc32(0L, raw.data(), static_cast<uInt>(raw.size())) != crc) return fail("its session data fails its checksum");

  Reader in{raw};
  Snapshot r;
  if (in.take_fixed(2) != k_screen_width || in.take_fixed(2) != k_screen_height) return fail("its session has another screen size");
  auto screen = in.take_span(k_screen_bytes);
  r.screen.assign(screen.begin(), screen.end());
  for (uint32_t& v : r.palette) v = static_cast<uint32_t>(in.take_fixed(4));
  SettingReader settings{in};
  each_setting(r, version, settings);
  if (version >= 2 && !take_face(in, r.face) && in.ok) return fail("its font is damaged");
  const auto program_len = in.take_fixed(4);
  auto program = in.take_span(program_len);
  if (!in.ok) return fail("its session data is cut short");
  if (in.at != raw.size()) return fail("its session data has extra bytes");
  r.program.assign(program.begin(), program.end());

  for (uint8_t p : r.screen) {
    if (p > 15) return fail("its screen holds a colour that is not a palette index");
  }
  for (uint32_t v : r.palette) {
    if (!is_color_value(v)) return fail("its palette holds a value out of range");
  }
  if (settings.refusal != nullptr) return fail(settings.refusal);
  s = std::move(r);
  return true;
}

}  // namespace platform
