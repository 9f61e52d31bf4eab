// Build-time converter: an 8x16 PSF console font (gzip) into the text cells' C++ glyph table.
//
// Usage: quorlith_cellfont_gen FONT.psf.gz OUT.cpp [LOG.txt]
// LOG.txt lists the code page characters the font has no glyph for (left empty): the build's
// verbose record, not a fault to show on every build.
// The PC's text cells are in code page 437 order; the console font is indexed by its own glyph
// order with a Unicode table, so each code page position is looked up by its Unicode character.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int k_height = 16;

// Code page 437: the Unicode character of each position (0 for an empty cell). Positions 1..31 and
// 127 are the PC's graphic characters, not controls.
constexpr uint16_t k_cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

// Look-alikes tried when a font lacks the exact character.
const std::map<uint16_t, uint16_t> k_alternatives = {
    {0x00DF, 0x03B2}, {0x00B5, 0x03BC}, {0x03B5, 0x2208}, {0x2219, 0x00B7}, {0x03C6, 0x03D5},
    {0x20A7, 0x0050}, {0x2310, 0x00AC}, {0x00A0, 0x0020}, {0x2302, 0x0394}, {0x25D8, 0x2588},
    {0x25D9, 0x25CB}, {0x2022, 0x00B7}, {0x263B, 0x263A}, {0x21A8, 0x2195}, {0x25AC, 0x2580}};

// Block elements and shades are pure geometry: drawn here when the font lacks them.
bool synthesized_block(uint16_t u, uint8_t rows[k_height]) {
  for (int r = 0; r < k_height; ++r) {
    uint8_t v = 0;
    switch (u) {
      case 0x2591: v = (r % 2) ? 0x22 : 0x88; break;  // light shade
      case 0x2592: v = (r % 2) ? 0x55 : 0xAA; break;  // medium shade
      case 0x2593: v = (r % 2) ? 0xDD : 0x77; break;  // dark shade
      case 0x2588: v = 0xFF; break;                   // full block
      case 0x2584: v = r >= k_height / 2 ? 0xFF : 0; break;
      case 0x2580: v = r < k_height / 2 ? 0xFF : 0; break;
      case 0x258C: v = 0xF0; break;
      case 0x2590: v = 0x0F; break;
      default: return false;
    }
    rows[r] = v;
  }
  return true;
}

struct Font {
  int glyph_count = 0;
  int bytes_per_glyph = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> glyphs;
  std::map<uint32_t, int> glyph_of;  // Unicode character to glyph index
};

bool read_all(const char* path, std::vector<uint8_t>& data) {
  gzFile f = gzopen(path, "rb");
  if (f == nullptr) return false;
  uint8_t buf[65536];
  int n = 0;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  gzclose(f);
  return n == 0;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// PSF1: 2-byte magic, mode, height; 256 or 512 glyphs of 8 pixels a row; an optional table of
// 16-bit characters per glyph, 0xFFFE starting a sequence, 0xFFFF ending the glyph's entry.
bool parse_psf1(const std::vector<uint8_t>& d, Font& font) {
  if (d.size() < 4) return false;
  int mode = d[2];
  font.width = 8;
  font.height = d[3];
  font.bytes_per_glyph = font.height;
  font.glyph_count = (mode & 1) ? 512 : 256;
  size_t table = 4 + static_cast<size_t>(font.glyph_count) * font.bytes_per_glyph;
  if (d.size() < table) return false;
  font.glyphs.assign(d.begin() + 4, d.begin() + static_cast<long>(table));
  if ((mode & 2) == 0) {
    for (int i = 0; i < font.glyph_count; ++i) font.glyph_of.emplace(i, i);
    return true;
  }
  int glyph = 0;
  bool in_sequence = false;
  for (size_t at = table; at + 1 < d.size() && glyph < font.glyph_count; at += 2) {
    uint16_t u = static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
    if (u == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (u == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      font.glyph_of.emplace(u, glyph);
    }
  }
  return true;
}

// Decodes one UTF-8 character at d[at], advancing at; 0xFFFFFFFF on a malformed byte.
uint32_t utf8(const std::vector<uint8_t>& d, size_t& at, size_t end) {
  uint8_t c = d[at++];
  int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (more < 0) return 0xFFFFFFFF;
  uint32_t u = more == 0 ? c : (c & (0x3F >> more));
  for (int i = 0; i < more; ++i) {
    if (at >= end) return 0xFFFFFFFF;
    u = (u << 6) | (d[at++] & 0x3F);
  }
  return u;
}

// PSF2: a 32-byte header (magic, version, header size, flags, count, bytes a glyph, height, width);
// the table holds UTF-8 characters, 0xFE starting a sequence, 0xFF ending the glyph's entry.
bool parse_psf2(const std::vector<uint8_t>& d, Font& font) {
  if (d.size() < 32) return false;
  uint32_t header = le32(d, 8), flags = le32(d, 12);
  font.glyph_count = static_cast<int>(le32(d, 16));
  font.bytes_per_glyph = static_cast<int>(le32(d, 20));
  font.height = static_cast<int>(le32(d, 24));
  font.width = static_cast<int>(le32(d, 28));
  size_t table = header + static_cast<size_t>(font.glyph_count) * font.bytes_per_glyph;
  if (font.glyph_count <= 0 || font.glyph_count > 65536 || d.size() < table) return false;
  font.glyphs.assign(d.begin() + header, d.begin() + static_cast<long>(table));
  if ((flags & 1) == 0) {
    for (int i = 0; i < font.glyph_count; ++i) font.glyph_of.emplace(i, i);
    return true;
  }
  int glyph = 0;
  bool in_sequence = false;
  for (size_t at = table; at < d.size() && glyph < font.glyph_count;) {
    if (d[at] == 0xFF) {
      ++glyph;
      in_sequence = false;
      ++at;
    } else if (d[at] == 0xFE) {
      in_sequence = true;
      ++at;
    } else {
      uint32_t u = utf8(d, at, d.size());
      if (!in_sequence && u != 0xFFFFFFFF) font.glyph_of.emplace(u, glyph);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s FONT.psf.gz OUT.cpp [LOG.txt]\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> data;
  if (!read_all(argv[1], data)) {
    std::fprintf(stderr, "cellfont: cannot read %s\n", argv[1]);
    return 1;
  }
  Font font;
  bool ok = false;
  if (data.size() >= 2 && data[0] == 0x36 && data[1] == 0x04) ok = parse_psf1(data, font);
  if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86)
    ok = parse_psf2(data, font);
  if (!ok || font.width != 8 || font.height != k_height) {
    std::fprintf(stderr, "cellfont: %s is not an 8x16 PSF font\n", argv[1]);
    return 1;
  }

  std::string out =
      "// Generated at build time from an 8x16 console font; do not edit.\n"
      "#include \"platform/graphics/private/cell_font.h\"\n\n"
      "namespace platform {\n\n"
      "const uint8_t k_cell_font[256][16] = {\n";
  int missing = 0;
  std::string log;
  for (int code = 0; code < 256; ++code) {
    uint16_t u = k_cp437[code];
    auto found = font.glyph_of.find(u);
    if (found == font.glyph_of.end()) {
      auto alt = k_alternatives.find(u);
      if (alt != k_alternatives.end()) found = font.glyph_of.find(alt->second);
    }
    const uint8_t* rows = nullptr;
    uint8_t made[k_height] = {};
    if (u != 0 && found != font.glyph_of.end()) {
      rows = font.glyphs.data() + static_cast<size_t>(found->second) * font.bytes_per_glyph;
    } else if (synthesized_block(u, made)) {
      rows = made;
    } else if (u != 0 && u != 0x20 && u != 0xA0) {
      ++missing;
      char entry[64];
      std::snprintf(entry, sizeof entry, "no glyph for 0x%02X (U+%04X): left empty\n", code, u);
      log += entry;
    }
    char line[160];
    std::snprintf(line, sizeof line, "    /* 0x%02X U+%04X */ {", code, u);
    out += line;
    for (int r = 0; r < k_height; ++r) {
      std::snprintf(line, sizeof line, "%s0x%02X", r ? ", " : "", rows ? rows[r] : 0);
      out += line;
    }
    out += "},\n";
  }
  out += "};\n\n}  // namespace platform\n";

  std::ofstream f(argv[2], std::ios::binary);
  f << out;
  if (!f) {
    std::fprintf(stderr, "cellfont: cannot write %s\n", argv[2]);
    return 1;
  }
  if (argc == 4) {
    std::ofstream l(argv[3], std::ios::binary);
    l << log << missing << " code page characters have no glyph (left empty)\n";
    if (!l) {
      std::fprintf(stderr, "cellfont: cannot write %s\n", argv[3]);
      return 1;
    }
  }
  return 0;
}
