// Reader of Windows font files: NE-format .FON files and bare .FNT resources (2.0 and 3.0).
//
// Sections: bounded byte access; the .FNT header; raster and vector glyphs; the NE container.
// Nothing here trusts the file: every read goes through Bytes, which answers 0 and latches a
// failure instead of reading outside the data, and every loop is bounded by the data's size.
#include "platform/graphics/fon_reader.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

// ---- bounded byte access -----------------------------------------------------------------

struct Bytes {
  std::span<const uint8_t> data;
  bool failed = false;

  bool has(uint64_t offset, uint64_t length) {
    if (offset > data.size() || length > data.size() - offset) failed = true;
    return !failed;
  }
  uint8_t u8(uint64_t offset) { return has(offset, 1) ? data[offset] : 0; }
  uint16_t u16(uint64_t offset) {
    if (!has(offset, 2)) return 0;
    return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
  }
  uint32_t u32(uint64_t offset) {
    if (!has(offset, 4)) return 0;
    return static_cast<uint32_t>(data[offset]) | (static_cast<uint32_t>(data[offset + 1]) << 8) |
           (static_cast<uint32_t>(data[offset + 2]) << 16) |
           (static_cast<uint32_t>(data[offset + 3]) << 24);
  }
  // A NUL-terminated string at offset, at most max_length characters kept; the NUL must be in
  // the data.
  std::string text(uint64_t offset, std::size_t max_length) {
    if (!has(offset, 1)) return {};
    auto begin = data.begin() + static_cast<std::ptrdiff_t>(offset);
    auto nul = std::find(begin, data.end(), uint8_t{0});
    if (nul == data.end()) {
      failed = true;
      return {};
    }
    std::string s(begin, nul);
    if (s.size() > max_length) s.resize(max_length);
    return s;
  }
};

// ---- the .FNT header -------------------------------------------------------------------------

// Field offsets of the header shared by versions 2.0 and 3.0.
enum FntField : uint32_t {
  f_version = 0, f_size = 2, f_copyright = 6, f_type = 66, f_points = 68, f_vert_res = 70,
  f_horiz_res = 72, f_ascent = 74, f_internal_leading = 76, f_external_leading = 78,
  f_italic = 80, f_underline = 81, f_strike_out = 82, f_weight = 83, f_charset = 85,
  f_pix_width = 86, f_pix_height = 88, f_pitch_and_family = 90, f_avg_width = 91,
  f_max_width = 93, f_first_char = 95, f_last_char = 96, f_default_char = 97,
  f_break_char = 98, f_width_bytes = 99, f_device = 101, f_face = 105, f_bits_pointer = 109,
  f_bits_offset = 113,
};
inline constexpr uint32_t k_header_v2 = 118;  // the character table follows
inline constexpr uint32_t k_header_v3 = 148;
inline constexpr uint16_t k_type_vector = 0x0001;
inline constexpr uint16_t k_type_bits_in_rom = 0x0004;  // bitmaps live in a device: not in file
// Cells beyond these are not fonts but attacks on memory.
inline constexpr int k_max_cell = 1024;
// Glyphs may share their bytes in the file, so what a file unpacks to is capped on its own.
inline constexpr std::size_t k_max_unpacked = 64u << 20;

bool spend_budget(std::size_t& budget, std::size_t bytes) {
  if (bytes > budget) return false;
  budget -= bytes;
  return true;
}

bool read_raster_glyphs(Bytes& b, uint32_t table, uint32_t entry_size, FontFace& face,
                        std::size_t& budget) {
  int count = face.last_char - face.first_char + 1;
  face.glyphs.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    uint64_t entry = table + static_cast<uint64_t>(i) * entry_size;
    int width = b.u16(entry);
    uint64_t offset = entry_size == 6 ? b.u32(entry + 2) : b.u16(entry + 2);
    if (b.failed || width > k_max_cell) return false;  // zero widths: combining marks
    int columns = (width + 7) / 8;
    int rows = face.pixheight;
    std::size_t bytes = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if (!b.has(offset, bytes) || !spend_budget(budget, bytes)) return false;
    // The file keeps each glyph in columns of bytes (all rows of the first 8 pixels, then the
    // next 8); we keep rows.
    FontGlyph& g = face.glyphs[static_cast<std::size_t>(i)];
    g.width = static_cast<int16_t>(width);
    g.bitmap.assign(static_cast<std::size_t>(columns) * rows, 0);
    for (int c = 0; c < columns; ++c)
      for (int r = 0; r < rows; ++r)
        g.bitmap[static_cast<std::size_t>(r) * columns + c] =
            b.data[offset + static_cast<uint64_t>(c) * rows + r];
  }
  return true;
}

// Stroke data must be whole pairs, and a pen-up byte must be followed by its move.
bool strokes_well_formed(std::span<const uint8_t> s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<int8_t>(s[i]) == k_pen_up) {
      if (s.size() - i < 3) return false;
      i += 3;
    } else {
      if (s.size() - i < 2) return false;
      i += 2;
    }
  }
  return true;
}

// Vector glyphs: the table holds one offset (fixed pitch) or an offset and a width
// (proportional) per character, plus one more entry whose offset ends the last glyph. Offsets
// count from the start of the stroke data (dfBitsOffset).
bool read_vector_glyphs(Bytes& b, uint32_t table, uint32_t bits, FontFace& face,
                        std::size_t& budget) {
  bool fixed = face.pixwidth != 0;
  uint32_t entry_size = fixed ? 2 : 4;
  int count = face.last_char - face.first_char + 1;
  if (!b.has(table, static_cast<uint64_t>(count + 1) * entry_size)) return false;
  face.glyphs.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    uint64_t entry = table + static_cast<uint64_t>(i) * entry_size;
    uint64_t start = bits + static_cast<uint64_t>(b.u16(entry));
    uint64_t end = bits + static_cast<uint64_t>(b.u16(entry + entry_size));
    int width = fixed ? face.pixwidth : b.u16(entry + 2);
    if (b.failed || end < start || !b.has(start, end - start)) return false;
    if (width < 0 || width > k_max_cell) return false;
    std::span<const uint8_t> s = b.data.subspan(start, end - start);
    if (!strokes_well_formed(s) || !spend_budget(budget, s.size())) return false;
    FontGlyph& g = face.glyphs[static_cast<std::size_t>(i)];
    g.width = static_cast<int16_t>(width);
    g.strokes.assign(s.begin(), s.end());
  }
  return true;
}

bool read_fnt_within(std::span<const uint8_t> data, std::string_view filename, FontFace& face,
                     std::size_t& budget) {
  Bytes b{data};
  uint16_t version = b.u16(f_version);
  if (b.failed || (version != 0x0200 && version != 0x0300)) return false;
  uint32_t header = version == 0x0300 ? k_header_v3 : k_header_v2;
  uint32_t size = b.u32(f_size);
  if (!b.has(0, header) || size < header || size > data.size()) return false;
  b.data = data.first(size);  // a resource may be padded; what lies beyond dfSize is not ours

  FontFace f;
  uint16_t type = b.u16(f_type);
  if (type & k_type_bits_in_rom) return false;
  f.vector = (type & k_type_vector) != 0;
  f.copyright = std::string(reinterpret_cast<const char*>(b.data.data() + f_copyright), 60);
  f.copyright.resize(std::min(f.copyright.find('\0'), f.copyright.size()));
  f.points = static_cast<int16_t>(b.u16(f_points));
  f.vert_res = static_cast<int16_t>(b.u16(f_vert_res));
  f.horiz_res = static_cast<int16_t>(b.u16(f_horiz_res));
  f.ascent = static_cast<int16_t>(b.u16(f_ascent));
  f.internal_leading = static_cast<int16_t>(b.u16(f_internal_leading));
  f.external_leading = static_cast<int16_t>(b.u16(f_external_leading));
  f.italic = b.u8(f_italic) != 0;
  f.weight = static_cast<int16_t>(b.u16(f_weight));
  f.charset = b.u8(f_charset);
  f.pitch_and_family = b.u8(f_pitch_and_family);
  int pixwidth = b.u16(f_pix_width);
  int pixheight = b.u16(f_pix_height);
  int avgwidth = b.u16(f_avg_width);
  int maxwidth = b.u16(f_max_width);
  if (pixheight <= 0 || pixheight > k_max_cell || pixwidth > k_max_cell ||
      avgwidth > k_max_cell || maxwidth > k_max_cell || f.ascent > pixheight)
    return false;
  f.pixwidth = static_cast<int16_t>(pixwidth);
  f.pixheight = static_cast<int16_t>(pixheight);
  f.avgwidth = static_cast<int16_t>(avgwidth);
  f.maxwidth = static_cast<int16_t>(maxwidth);
  f.first_char = b.u8(f_first_char);
  f.last_char = b.u8(f_last_char);
  if (f.last_char < f.first_char) return false;
  int relative_default = b.u8(f_default_char);
  int default_char = f.first_char + relative_default;
  f.default_char = static_cast<uint8_t>(default_char <= f.last_char ? default_char : f.first_char);

  uint32_t face_offset = b.u32(f_face);
  f.facename = b.text(face_offset, 31);
  if (b.failed || f.facename.empty()) return false;
  f.filename = std::string(filename.substr(0, 80));

  bool ok = f.vector ? read_vector_glyphs(b, header, b.u32(f_bits_offset), f, budget)
                     : read_raster_glyphs(b, header, version == 0x0300 ? 6 : 4, f, budget);
  if (!ok || b.failed) return false;
  if (f.avgwidth == 0) {
    // Some writers leave the average width out; the glyphs tell it.
    long sum = 0;
    for (const FontGlyph& g : f.glyphs) sum += g.width;
    f.avgwidth = static_cast<int16_t>(sum / static_cast<long>(f.glyphs.size()));
  }
  face = std::move(f);
  return true;
}

}  // namespace

bool read_fnt(std::span<const uint8_t> data, std::string_view filename, FontFace& face) {
  std::size_t budget = k_max_unpacked;
  return read_fnt_within(data, filename, face, budget);
}

// ---- the NE container ----------------------------------------------------------------------

namespace {

inline constexpr uint16_t k_rt_font = 0x8008;
inline constexpr uint32_t k_ne_resource_table = 0x24;

bool read_ne(std::span<const uint8_t> data, std::string_view filename, std::vector<FontFace>& out) {
  Bytes b{data};
  uint32_t ne = b.u32(0x3C);
  if (b.failed || !b.has(ne, 0x40) || b.u8(ne) != 'N' || b.u8(ne + 1) != 'E') return false;
  uint64_t table = static_cast<uint64_t>(ne) + b.u16(ne + k_ne_resource_table);
  uint16_t shift = b.u16(table);
  if (b.failed || shift > 16) return false;

  std::vector<FontFace> faces;
  std::size_t budget = k_max_unpacked;
  uint64_t pos = table + 2;
  // Every pass moves pos forward by at least 8 bytes and b.has bounds it: the loop ends.
  for (;;) {
    uint16_t type_id = b.u16(pos);
    if (b.failed) return false;
    if (type_id == 0) break;
    uint16_t count = b.u16(pos + 2);
    pos += 8;
    if (!b.has(pos, static_cast<uint64_t>(count) * 12)) return false;
    for (uint16_t i = 0; i < count; ++i, pos += 12) {
      if (type_id != k_rt_font) continue;
      uint64_t offset = static_cast<uint64_t>(b.u16(pos)) << shift;
      uint64_t length = static_cast<uint64_t>(b.u16(pos + 2)) << shift;
      // The last resource's length is rounded up to the alignment and may run past the end.
      if (offset >= data.size()) return false;
      length = std::min<uint64_t>(length, data.size() - offset);
      FontFace face;
      if (!read_fnt_within(data.subspan(offset, length), filename, face, budget)) return false;
      faces.push_back(std::move(face));
    }
  }
  if (faces.empty()) return false;
  for (FontFace& f : faces) out.push_back(std::move(f));
  return true;
}

}  // namespace

bool read_font_file(std::span<const uint8_t> data, std::string_view filename,
                    std::vector<FontFace>& out) {
  if (data.size() > k_max_font_file_size) return false;
  if (data.size() >= 2 && data[0] == 'M' && data[1] == 'Z') return read_ne(data, filename, out);
  FontFace face;
  if (!read_fnt(data, filename, face)) return false;
  out.push_back(std::move(face));
  return true;
}

}  // namespace platform
