// Session snapshots and their chunk payload.
//
// Payload: "QRLS", u16 version, u16 zero, u32 length and u32 CRC-32 of the raw bytes, then the raw
// bytes zlib-compressed. Raw: u16 width, u16 height, the screen, 16 u32 palette values, the
// library's settings, u32 random seed, u32 length and the program's globals. Little-endian.
#include "platform/session/snapshot.h"

#include <zlib.h>

#include <cstring>

#include "platform/machine/machine.h"

namespace platform {

namespace {

constexpr uint8_t k_magic[4] = {'Q', 'R', 'L', 'S'};
constexpr size_t k_header = 16;
// Far above any real snapshot (about 310 KB raw), far below what could exhaust memory.
constexpr uint32_t k_max_raw = 4u << 20;
constexpr size_t k_screen_bytes = size_t{k_screen_width} * k_screen_height;

void put(std::vector<uint8_t>& out, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, int16_t v) { put(out, static_cast<uint16_t>(v), 2); }

struct Reader {
  std::span<const uint8_t> data;
  size_t at = 0;
  bool ok = true;
  uint64_t take(size_t n) {
    if (!ok || data.size() - at < n) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t{data[at + i]} << (8 * i);
    at += n;
    return v;
  }
  int16_t take16() { return static_cast<int16_t>(take(2)); }
  std::span<const uint8_t> bytes(size_t n) {
    if (!ok || data.size() - at < n) {
      ok = false;
      return {};
    }
    auto s = data.subspan(at, n);
    at += n;
    return s;
  }
};

bool is_color_value(uint32_t v) { return (v & ~uint32_t{0x3F3F3F}) == 0; }

}  // namespace

Snapshot take_snapshot(const Machine& m) {
  const GraphicsState& g = m.graphics;
  Snapshot s;
  s.screen.assign(g.fb.pixels.begin(), g.fb.pixels.end());
  s.palette = g.palette;
  s.color = g.color;
  s.origin = g.origin;
  s.position = g.position;
  s.linestyle = g.linestyle;
  s.fill_solid = g.fill_solid;
  s.fillmask = g.fillmask;
  s.text_position = g.text_position;
  s.text_color = g.text_color;
  s.font = m.fonts.current;
  s.font_height = m.fonts.scaled_height;
  s.font_width = m.fonts.scaled_width;
  s.text_vector = m.fonts.text_vector;
  s.random_seed = m.random.seed;
  if (m.program_snapshot.save) s.program = m.program_snapshot.save(SnapshotScope::whole);
  return s;
}

bool check_snapshot(const Machine& m, const Snapshot& s, std::string& error) {
  if (s.font < -1 || s.font >= static_cast<int32_t>(m.fonts.faces.size())) {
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
  g.palette = s.palette;
  ++g.frame_generation;
  ++g.palette_generation;
  g.color = s.color;
  g.origin = s.origin;
  g.position = s.position;
  g.linestyle = s.linestyle;
  g.fill_solid = s.fill_solid;
  g.fillmask = s.fillmask;
  g.text_position = s.text_position;
  g.text_color = s.text_color;
  m.fonts.current = s.font;
  m.fonts.scaled_height = s.font_height;
  m.fonts.scaled_width = s.font_width;
  m.fonts.text_vector = s.text_vector;
  m.random.seed = s.random_seed;
  std::string ignored;
  m.program_snapshot.restore(SnapshotScope::whole, s.program, true, ignored);
}

std::vector<uint8_t> encode_snapshot(const Snapshot& s) {
  std::vector<uint8_t> raw;
  raw.reserve(k_screen_bytes + 4096);
  put(raw, k_screen_width, 2);
  put(raw, k_screen_height, 2);
  raw.insert(raw.end(), s.screen.begin(), s.screen.end());
  for (uint32_t v : s.palette) put(raw, v, 4);
  put(raw, s.color, 1);
  put16(raw, s.origin.xcoord);
  put16(raw, s.origin.ycoord);
  put16(raw, s.position.xcoord);
  put16(raw, s.position.ycoord);
  put(raw, s.linestyle, 2);
  put(raw, s.fill_solid ? 1 : 0, 1);
  raw.insert(raw.end(), s.fillmask.begin(), s.fillmask.end());
  put16(raw, s.text_position.row);
  put16(raw, s.text_position.col);
  put(raw, s.text_color, 1);
  put(raw, static_cast<uint32_t>(s.font), 4);
  put16(raw, s.font_height);
  put16(raw, s.font_width);
  put16(raw, s.text_vector.xcoord);
  put16(raw, s.text_vector.ycoord);
  put(raw, s.random_seed, 4);
  put(raw, s.program.size(), 4);
  raw.insert(raw.end(), s.program.begin(), s.program.end());

  uLongf packed_len = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(k_header + packed_len);
  compress2(out.data() + k_header, &packed_len, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED);
  out.resize(k_header + packed_len);
  std::vector<uint8_t> header;
  header.insert(header.end(), k_magic, k_magic + 4);
  put(header, k_snapshot_version, 2);
  put(header, 0, 2);
  put(header, raw.size(), 4);
  put(header, crc32(0L, raw.data(), static_cast<uInt>(raw.size())), 4);
  std::memcpy(out.data(), header.data(), k_header);
  return out;
}

bool decode_snapshot(std::span<const uint8_t> payload, Snapshot& s, std::string& error) {
  auto fail = [&](const char* why) {
    error = why;
    return false;
  };
  Reader head{payload};
  auto magic = head.bytes(4);
  if (!head.ok || std::memcmp(magic.data(), k_magic, 4) != 0) return fail("its session data is not Quorlith's");
  const auto version = static_cast<uint16_t>(head.take(2));
  head.take(2);
  const auto raw_len = static_cast<uint32_t>(head.take(4));
  const auto crc = static_cast<uint32_t>(head.take(4));
  if (!head.ok) return fail("its session data is cut short");
  if (version > k_snapshot_version) return fail("its session was saved by a newer Quorlith");
  if (version != k_snapshot_version) return fail("its session data has an unknown version");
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
  if (in.take(2) != k_screen_width || in.take(2) != k_screen_height) return fail("its session has another screen size");
  auto screen = in.bytes(k_screen_bytes);
  r.screen.assign(screen.begin(), screen.end());
  for (uint32_t& v : r.palette) v = static_cast<uint32_t>(in.take(4));
  r.color = static_cast<uint8_t>(in.take(1));
  r.origin = {in.take16(), in.take16()};
  r.position = {in.take16(), in.take16()};
  r.linestyle = static_cast<uint16_t>(in.take(2));
  const auto fill_solid = in.take(1);
  for (uint8_t& b : r.fillmask) b = static_cast<uint8_t>(in.take(1));
  r.text_position.row = in.take16();
  r.text_position.col = in.take16();
  r.text_color = static_cast<uint8_t>(in.take(1));
  r.font = static_cast<int32_t>(static_cast<uint32_t>(in.take(4)));
  r.font_height = in.take16();
  r.font_width = in.take16();
  r.text_vector = {in.take16(), in.take16()};
  r.random_seed = static_cast<uint32_t>(in.take(4));
  const auto program_len = in.take(4);
  auto program = in.bytes(program_len);
  if (!in.ok) return fail("its session data is cut short");
  if (in.at != raw.size()) return fail("its session data has extra bytes");
  r.program.assign(program.begin(), program.end());

  for (uint8_t p : r.screen) {
    if (p > 15) return fail("its screen holds a colour that is not a palette index");
  }
  for (uint32_t v : r.palette) {
    if (!is_color_value(v)) return fail("its palette holds a value out of range");
  }
  if (r.color > 15 || r.text_color > 15 || fill_solid > 1) return fail("its drawing settings are out of range");
  if (r.text_position.row < 1 || r.text_position.row > k_text_rows + 1 || r.text_position.col < 1 ||
      r.text_position.col > k_text_cols) {
    return fail("its text position is out of range");
  }
  r.fill_solid = fill_solid == 1;
  s = std::move(r);
  return true;
}

}  // namespace platform
