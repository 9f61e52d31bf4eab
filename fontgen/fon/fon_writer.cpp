// Writer of Windows font files: .FNT resources (2.0 and 3.0, raster and vector) and the NE
// .FON file that holds them.
#include "fon_writer.h"

#include <algorithm>
#include <cstring>

namespace fontgen {

namespace {

// Font resources and their container are built as byte vectors written at absolute offsets: each
// little-endian put grows the vector with zeros when needed, so a table slot can be skipped and
// patched later. write_fnt lays out header, glyph table, face name and glyph data in that order,
// then stores the total size. write_fon wraps such resources in an NE library, and font_directory
// reads each face name back through the offset write_fnt left at byte 105.
void put8(Bytes& b, std::size_t at, uint8_t v) {
  if (b.size() < at + 1) b.resize(at + 1);
  b[at] = v;
}
// Low byte first: 0x1234 is stored as 34 12. Bits above the sixteenth are dropped.
void put16(Bytes& b, std::size_t at, uint32_t v) {
  put8(b, at, static_cast<uint8_t>(v));
  put8(b, at + 1, static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, std::size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
void append(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}
void pad_to(Bytes& b, std::size_t alignment) {
  while (b.size() % alignment != 0) b.push_back(0);
}

constexpr uint32_t k_header_v2 = 118, k_header_v3 = 148;

}  // namespace

Bytes write_fnt(const platform::FontFace& f, uint16_t version) {
  bool v3 = version == 0x0300;
  uint32_t header = v3 ? k_header_v3 : k_header_v2;
  Bytes b(header, 0);
  put16(b, 0, version);
  // The field spans bytes 6 to 65; cutting at 59 characters keeps its last byte as the terminating
  // zero.
  std::string copyright = f.copyright.substr(0, 59);
  std::memcpy(b.data() + 6, copyright.data(), copyright.size());
  put16(b, 66, f.vector ? 1 : 0);
  put16(b, 68, static_cast<uint16_t>(f.points));
  put16(b, 70, static_cast<uint16_t>(f.vert_res));
  put16(b, 72, static_cast<uint16_t>(f.horiz_res));
  put16(b, 74, static_cast<uint16_t>(f.ascent));
  put16(b, 76, static_cast<uint16_t>(f.internal_leading));
  put16(b, 78, static_cast<uint16_t>(f.external_leading));
  put8(b, 80, f.italic ? 1 : 0);
  put16(b, 83, static_cast<uint16_t>(f.weight));
  put8(b, 85, f.charset);
  put16(b, 86, static_cast<uint16_t>(f.pixwidth));
  put16(b, 88, static_cast<uint16_t>(f.pixheight));
  put8(b, 90, f.pitch_and_family);
  put16(b, 91, static_cast<uint16_t>(f.avgwidth));
  put16(b, 93, static_cast<uint16_t>(f.maxwidth));
  put8(b, 95, f.first_char);
  put8(b, 96, f.last_char);
  // Stored relative to first_char: '?' (63) with a first character of 32 gives 31.
  put8(b, 97, static_cast<uint8_t>(f.default_char - f.first_char));
  put8(b, 98, static_cast<uint8_t>(' ' >= f.first_char ? ' ' - f.first_char : 0));

  std::size_t count = f.glyphs.size();
  bool fixed_vector = f.vector && f.pixwidth != 0;
  // Fixed vector entries hold just an offset, proportional ones an offset and a width; raster
  // entries hold a width and a 16-bit (2.0) or 32-bit (3.0) offset.
  std::size_t entry = f.vector ? (fixed_vector ? 2 : 4) : (v3 ? 6 : 4);
  std::size_t table = header;
  // The whole table, with one entry past the last glyph, is reserved before anything is appended,
  // so filling entries later never moves the data behind them.
  b.resize(table + (count + 1) * entry, 0);
  uint32_t face_at = static_cast<uint32_t>(b.size());
  append(b, f.facename);
  put32(b, 105, face_at);
  if (v3) pad_to(b, 2);
  uint32_t bits = static_cast<uint32_t>(b.size());
  put32(b, 113, bits);

  // Vector offsets count from the start of the stroke data. The extra entry holds the total, so a
  // glyph's length is the next offset minus its own: strokes of 6 and 10 bytes give 0, 6, 16.
  if (f.vector) {
    uint32_t offset = 0;
    for (std::size_t i = 0; i <= count; ++i) {
      std::size_t e = table + i * entry;
      put16(b, e, offset);
      if (!fixed_vector) put16(b, e + 2, i < count ? f.glyphs[i].width : 0);
      if (i < count) {
        for (int8_t s : f.glyphs[i].strokes) b.push_back(static_cast<uint8_t>(s));
        offset += static_cast<uint32_t>(f.glyphs[i].strokes.size());
      }
    }
  } else {
    int rows = f.pixheight;
    uint32_t width_bytes = 0;
    for (std::size_t i = 0; i <= count; ++i) {
      std::size_t e = table + i * entry;
      // The extra entry is the absolute space: the average width, no bitmap of its own.
      int width = i < count ? f.glyphs[i].width : f.avgwidth;
      // Raster offsets count from the start of the resource and are taken before the glyph's bytes
      // are appended. In 2.0 they must fit 16 bits, which is why resource_of switches to 3.0 above
      // 0xFFFF bytes.
      uint32_t at = static_cast<uint32_t>(b.size());
      put16(b, e, static_cast<uint16_t>(width));
      if (v3) put32(b, e + 2, at);
      else put16(b, e + 2, at);
      if (i == count) break;
      int columns = (width + 7) / 8;
      width_bytes += static_cast<uint32_t>(columns);
      const std::vector<uint8_t>& bm = f.glyphs[i].bitmap;
      // Turns row order into byte columns. A 12-pixel-wide glyph has 2 columns, so source bytes 0,
      // 2, 4... come first, then 1, 3, 5... The bitmap must hold rows * columns bytes.
      for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) b.push_back(bm[static_cast<std::size_t>(r * columns + c)]);
    }
    // The sum of the glyphs' byte columns, rounded up to even: 225 becomes 226.
    put16(b, 99, (width_bytes + 1) & ~1u);
  }
  // Only 3.0 has this field; in 2.0 the glyph table already starts at byte 118.
  if (v3) put32(b, 118, f.vector ? 0 : (f.pixwidth != 0 ? 0x11 : 0x12));  // fixed/proportional, 1 colour
  put32(b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

namespace {

constexpr uint32_t k_ne_at = 0x80;
constexpr uint16_t k_shift = 4;
constexpr uint16_t k_rt_fontdir = 0x8007, k_rt_font = 0x8008;

// A DOS program that says what the file is and ends: the stub every NE file begins with.
constexpr uint8_t k_stub[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8,
                              0x01, 0x4C, 0xCD, 0x21};
constexpr char k_stub_text[] = "This is a Windows font file.\r\n$";

// Each entry is an ordinal, the first 113 header bytes, an empty device name and the face name.
// The copy stops just before the bitmap offset at 113, and each resource must be at least that
// long.
Bytes font_directory(const std::vector<Bytes>& fnts) {
  Bytes d;
  put16(d, 0, static_cast<uint32_t>(fnts.size()));
  for (std::size_t i = 0; i < fnts.size(); ++i) {
    const Bytes& f = fnts[i];
    std::size_t at = d.size();
    put16(d, at, static_cast<uint32_t>(i + 1));
    d.insert(d.end(), f.begin(), f.begin() + 113);
    d.push_back(0);  // no device name
    uint32_t face = static_cast<uint32_t>(f[105] | f[106] << 8 | f[107] << 16 | f[108] << 24);
    for (uint32_t k = face; k < f.size() && f[k] != 0; ++k) d.push_back(f[k]);
    d.push_back(0);
  }
  return d;
}

}  // namespace

Bytes write_fon(const std::vector<Bytes>& fnts, const std::string& module,
                const std::string& description) {
  Bytes b(k_ne_at, 0);
  b[0] = 'M';
  b[1] = 'Z';
  put16(b, 0x08, 4);      // header paragraphs
  put16(b, 0x18, 0x40);   // relocation table offset: a "new" executable follows
  put32(b, 0x3C, k_ne_at);
  std::copy(std::begin(k_stub), std::end(k_stub), b.begin() + 0x40);
  // Leaves out the C terminator, since '$' ends the text for DOS. Code and text end at byte 109,
  // inside the 128 reserved before the NE header.
  std::memcpy(b.data() + 0x40 + sizeof k_stub, k_stub_text, sizeof k_stub_text - 1);

  Bytes ne(0x40, 0);
  ne[0] = 'N';
  ne[1] = 'E';
  ne[2] = 5;     // linker version
  ne[3] = 10;
  put16(ne, 0x0C, 0x8000);  // a library module
  put16(ne, 0x32, k_shift);
  ne[0x36] = 2;             // Windows
  put16(ne, 0x3E, 0x0300);  // expected Windows version 3.0

  // Resource table: the font directory, then the fonts.
  std::size_t rsrc = ne.size();
  put16(ne, 0x24, static_cast<uint32_t>(rsrc));
  put16(ne, rsrc, k_shift);
  std::size_t pos = rsrc + 2;
  put16(ne, pos, k_rt_fontdir);
  put16(ne, pos + 2, 1);
  // A type block is 8 bytes (type, count, 4 reserved) followed by 12-byte entries. Their positions
  // are kept because place fills them once the data has an address.
  std::size_t fontdir_entry = pos + 8;
  pos = fontdir_entry + 12;
  put16(ne, pos, k_rt_font);
  put16(ne, pos + 2, static_cast<uint32_t>(fnts.size()));
  std::size_t font_entries = pos + 8;
  pos = font_entries + 12 * fnts.size();
  // A zero type ends the list of type blocks.
  put16(ne, pos, 0);
  ne.resize(pos + 2);
  // Measured from the start of the resource table, as resource names are; with ten fonts it is 216
  // - 64 = 152.
  std::size_t fontdir_name = ne.size() - rsrc;
  ne.push_back(7);
  for (char c : std::string("FONTDIR")) ne.push_back(static_cast<uint8_t>(c));
  ne.push_back(0);

  // Resident names: the module name; the module reference, imported names and entry tables
  // are empty.
  put16(ne, 0x26, static_cast<uint32_t>(ne.size()));
  ne.push_back(static_cast<uint8_t>(module.size()));
  for (char c : module) ne.push_back(static_cast<uint8_t>(c));
  ne.push_back(0);
  // Two zeros for the module name's ordinal, then one that ends the table.
  ne.push_back(0);
  ne.push_back(0);
  put16(ne, 0x28, static_cast<uint32_t>(ne.size()));
  put16(ne, 0x2A, static_cast<uint32_t>(ne.size()));
  ne.push_back(0);
  put16(ne, 0x04, static_cast<uint32_t>(ne.size()));
  put16(ne, 0x06, 2);
  ne.push_back(0);
  ne.push_back(0);
  put16(ne, 0x22, static_cast<uint32_t>(ne.size()));  // segment table (no segments)

  // Non-resident names: the description.
  std::string text = description.substr(0, 255);
  Bytes names;
  names.push_back(static_cast<uint8_t>(text.size()));
  for (char c : text) names.push_back(static_cast<uint8_t>(c));
  names.push_back(0);
  names.push_back(0);
  names.push_back(0);
  // Unlike the other table offsets, this one counts from the start of the file, hence the added
  // k_ne_at.
  put32(ne, 0x2C, static_cast<uint32_t>(k_ne_at + ne.size()));
  put16(ne, 0x20, static_cast<uint32_t>(names.size()));
  ne.insert(ne.end(), names.begin(), names.end());

  b.insert(b.end(), ne.begin(), ne.end());
  // Works on the finished header inside b, so it must run after the insertion above. Offsets and
  // lengths are in 16-byte units: 100 bytes occupy (100 + 15) >> 4 = 7 units, and padding on both
  // sides keeps the next start aligned.
  auto place = [&](const Bytes& r, std::size_t entry, uint16_t flags, uint16_t id) {
    pad_to(b, 1u << k_shift);
    uint32_t at = static_cast<uint32_t>(b.size());
    b.insert(b.end(), r.begin(), r.end());
    pad_to(b, 1u << k_shift);
    std::size_t e = k_ne_at + entry;
    put16(b, e, at >> k_shift);
    put16(b, e + 2, static_cast<uint32_t>((r.size() + (1u << k_shift) - 1) >> k_shift));
    put16(b, e + 4, flags);
    put16(b, e + 6, id);
  };
  // The high bit is clear, so the id is read as the offset of the FONTDIR name.
  place(font_directory(fnts), fontdir_entry, 0x0C50, static_cast<uint16_t>(fontdir_name));
  // The high bit marks a numeric id; its low part, i + 1, must match the ordinal font_directory
  // wrote.
  for (std::size_t i = 0; i < fnts.size(); ++i)
    place(fnts[i], font_entries + 12 * i, 0x1C30, static_cast<uint16_t>(0x8001 + i));
  return b;
}

}  // namespace fontgen
