// The .FON/.FNT reader against FreeType, FontForge and Wine's fonts, and against damaged files.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "font_support.h"
#include "platform/graphics/fon_reader.h"

namespace fonts_test {
namespace {

using platform::FontFace;
using platform::read_font_file;

// Runs the font reader over bytes from several sources and checks the faces it returns. For good
// input the tests compare those faces with an independent reading by FreeType, with a small BDF
// font converted by FontForge, or with the faces that the fontgen writer was given. For damaged
// input each case starts from a file the reader accepts, changes or cuts it, and expects a refusal
// that leaves no face behind. The damage cases patch bytes at fixed header offsets or at offsets
// worked out from the container's own tables, so they depend on the layout that fontgen writes.
std::vector<FontFace> read_all(const Bytes& b) {
  std::vector<FontFace> faces;
  EXPECT_TRUE(read_font_file(b, "X", faces));
  return faces;
}

// Refusal means two things at once: the reader answers false and the output list is empty. A
// reader that fails on the second font but leaves the first in the list does not count as
// refusing, which the damaged containers below rely on.
bool refused(const Bytes& b) {
  std::vector<FontFace> faces;
  bool ok = read_font_file(b, "X", faces);
  return !ok && faces.empty();
}

// Compares every face of a raster .FON with what FreeType reads from it, glyph by glyph.
void expect_same_as_freetype(const std::filesystem::path& path) {
  SCOPED_TRACE(path.string());
  Bytes bytes = read_bytes(path);
  std::vector<FontFace> ours;
  // A failed ASSERT returns from this helper alone, so the calling test goes on to its next font
  // file. The trace set above names the file in the failure message.
  ASSERT_TRUE(read_font_file(bytes, path.string(), ours));
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face probe;
  // Face index -1 asks FreeType to report how many faces the file holds without opening a
  // particular one. The counts must agree before the loop, because it walks our faces and would
  // miss any extra ones that FreeType finds.
  ASSERT_EQ(FT_New_Face(lib, path.c_str(), -1, &probe), 0);
  ASSERT_EQ(static_cast<std::size_t>(probe->num_faces), ours.size());
  FT_Done_Face(probe);
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const FontFace& f = ours[i];
    FT_Face face;
    // The same index is used on both sides, so the order of the faces is checked as well as their
    // contents.
    ASSERT_EQ(FT_New_Face(lib, path.c_str(), static_cast<FT_Long>(i), &face), 0);
    FT_WinFNT_HeaderRec h;
    ASSERT_EQ(FT_Get_WinFNT_Header(face, &h), 0);
    EXPECT_EQ(f.pixheight, h.pixel_height);
    EXPECT_EQ(f.ascent, h.ascent);
    EXPECT_EQ(f.pixwidth, h.pixel_width);
    EXPECT_EQ(f.avgwidth, h.avg_width);
    EXPECT_EQ(f.first_char, h.first_char);
    EXPECT_EQ(f.last_char, h.last_char);
    EXPECT_EQ(f.facename, face->family_name);
    // A raster face needs its strike selected before glyphs can be loaded from it; each face here
    // has its one size at index 0.
    ASSERT_EQ(FT_Select_Size(face, 0), 0);
    for (int c = f.first_char; c <= f.last_char; ++c) {
      // FreeType's glyph 0 is the default character; the others follow in code order. It
      // declines glyphs without width (combining marks), which we keep as empty.
      const platform::FontGlyph& g = f.glyphs[static_cast<std::size_t>(c - f.first_char)];
      FT_Error e = FT_Load_Glyph(face, static_cast<FT_UInt>(c - f.first_char + 1), FT_LOAD_DEFAULT);
      // The width test comes before the error check on purpose: for a glyph without width an error
      // from FreeType is expected and must not fail the test.
      if (g.width == 0) continue;
      ASSERT_EQ(e, 0) << "char " << c;
      const FT_Bitmap& bm = face->glyph->bitmap;
      ASSERT_EQ(static_cast<int>(bm.width), g.width) << "char " << c;
      ASSERT_EQ(static_cast<int>(bm.rows), f.pixheight) << "char " << c;
      // Our rows are packed to whole bytes with no further padding: a width of 11 gives (11 + 7) /
      // 8 = 2 bytes. FreeType's rows may be longer, so its buffer is stepped by its own pitch.
      // Whole bytes are compared, including the unused low bits at the right edge.
      int stride = (g.width + 7) / 8;
      for (int y = 0; y < f.pixheight; ++y)
        for (int x = 0; x < stride; ++x)
          ASSERT_EQ(bm.buffer[y * bm.pitch + x], g.bitmap[static_cast<std::size_t>(y * stride + x)])
              << "char " << c << " row " << y;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
}

TEST(BundledFonts, raster_faces_read_as_freetype_reads_them) {
  for (const char* name : {"COURIER.FON", "HELV.FON", "TMSRMN.FON"})
    expect_same_as_freetype(std::filesystem::path(bundled_dir()) / name);
}

TEST(BundledFonts, raster_faces_have_a_strike_for_every_size_of_the_table) {
  for (const char* name : {"COURIER.FON", "HELV.FON", "TMSRMN.FON"}) {
    std::vector<FontFace> faces = read_all(read_bytes(std::filesystem::path(bundled_dir()) / name));
    std::vector<int> heights;
    for (const FontFace& f : faces) {
      heights.push_back(f.pixheight);
      EXPECT_FALSE(f.vector);
      EXPECT_LE(f.first_char, ' ');
      EXPECT_GE(f.last_char, '~');
      EXPECT_EQ(f.default_char, '?');
    }
    // Comparing whole vectors fixes the order of the strikes as well as the set. The font
    // selection tests depend on that order, since the first registered font wins a tie.
    EXPECT_EQ(heights, (std::vector<int>{8, 10, 12, 15, 18, 20, 25, 30, 38, 42})) << name;
  }
}

TEST(BundledFonts, vector_faces_hold_printable_ascii_as_strokes) {
  for (auto [file, face] : {std::pair{"MODERN.FON", "Modern"}, {"SCRIPT.FON", "Script"},
                            {"ROMAN.FON", "Roman"}}) {
    std::vector<FontFace> faces = read_all(read_bytes(std::filesystem::path(bundled_dir()) / file));
    ASSERT_EQ(faces.size(), 1u);
    const FontFace& f = faces[0];
    EXPECT_TRUE(f.vector);
    EXPECT_EQ(f.facename, face);
    EXPECT_EQ(f.first_char, ' ');
    EXPECT_EQ(f.last_char, '~');
    EXPECT_TRUE(f.glyphs[0].strokes.empty());                // space
    // Glyphs are stored from first_char on, so with a first character of ' ' the letter 'A' sits
    // at 65 - 32 = 33.
    EXPECT_FALSE(f.glyphs['A' - ' '].strokes.empty());
    EXPECT_GT(f.glyphs['A' - ' '].width, 0);
  }
}

TEST(WineFonts, every_installed_fon_reads_as_freetype_reads_it) {
  std::filesystem::path dir = "/usr/share/wine/fonts";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "fonts-wine is not installed";
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".fon") {
      expect_same_as_freetype(e.path());
      ++files;
    }
  // Without this check a directory with no matching file would pass without comparing anything.
  // The extension test is case-sensitive and takes lower-case names only.
  EXPECT_GT(files, 0);
}

// A BDF font of two characters, turned into a .FON by FontForge (which fits the cell to the ink,
// so 'B' reaches the bottom row).
TEST(FontForgeFonts, a_fon_generated_from_bdf_reads_with_its_glyphs) {
  if (std::system("command -v fontforge >/dev/null 2>&1") != 0) GTEST_SKIP() << "no fontforge";
  // The process id keeps test processes running at the same time out of each other's files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("quorlith-ff-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The inner block closes the stream, and so flushes the file, before FontForge opens it.
    std::ofstream bdf(dir / "t.bdf");
    bdf << "STARTFONT 2.1\nFONT -test-Tiny-Medium-R-Normal--8-80-75-75-C-40-ISO8859-1\n"
           "SIZE 8 75 75\nFONTBOUNDINGBOX 4 8 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT 6\n"
           "FONT_DESCENT 2\nFAMILY_NAME \"Tiny\"\nDEFAULT_CHAR 65\nENDPROPERTIES\nCHARS 2\n"
           "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 4 0\nBBX 4 8 0 -2\nBITMAP\n"
           "60\n90\n90\nF0\n90\n90\n00\n00\nENDCHAR\n"
           "STARTCHAR B\nENCODING 66\nSWIDTH 500 0\nDWIDTH 4 0\nBBX 4 8 0 -2\nBITMAP\n"
           "E0\n90\nE0\n90\n90\nE0\n00\n10\nENDCHAR\nENDFONT\n";
  }
  std::string cmd = "cd '" + dir.string() +
                    "' && fontforge -quiet -lang=ff -c 'Open($1); Generate($2)' t.bdf t.fon "
                    ">/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  // The exit status alone is not enough; the output file must exist too. The directory is removed
  // first because GTEST_SKIP returns from the test.
  if (rc != 0 || !std::filesystem::exists(dir / "t.fon")) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "fontforge could not write a .fon here";
  }
  // The font is held in memory from here on, so the directory can go before the first assertion
  // that might end the test early.
  Bytes bytes = read_bytes(dir / "t.fon");
  std::filesystem::remove_all(dir);
  std::vector<FontFace> faces = read_all(bytes);
  ASSERT_EQ(faces.size(), 1u);
  const FontFace& f = faces[0];
  EXPECT_EQ(f.facename, "Tiny");
  EXPECT_EQ(f.pixheight, 8);
  // These two are ASSERTs because the glyph indexes below are computed from first_char and would
  // fall outside the vector if 'A' or 'B' were missing.
  ASSERT_LE(f.first_char, 'A');
  ASSERT_GE(f.last_char, 'B');
  const platform::FontGlyph& a = f.glyphs['A' - f.first_char];
  const platform::FontGlyph& b = f.glyphs['B' - f.first_char];
  EXPECT_EQ(a.width, 4);
  EXPECT_EQ(a.bitmap, (std::vector<uint8_t>{0x60, 0x90, 0x90, 0xF0, 0x90, 0x90, 0, 0}));
  // Four pixels fill the high half of each row byte, the leftmost in the top bit. The last row,
  // 0x10, is therefore the fourth column alone, and a reader that dropped the bottom row would
  // lose it.
  EXPECT_EQ(b.bitmap, (std::vector<uint8_t>{0xE0, 0x90, 0xE0, 0x90, 0x90, 0xE0, 0, 0x10}));
}

TEST(FntFiles, bare_resources_of_both_versions_read_back_as_written) {
  FontFace raster = raster_face("Tiny", 9, 'A', 'E');
  raster.glyphs[1].width = 11;  // two byte columns
  raster.glyphs[1].bitmap.assign(18, 0);
  // Only the second byte of each row is set, 0xA0 lighting columns 8 and 10 of the 11. A reader
  // that swapped the two byte columns, or mixed up rows and columns, would put these bits
  // elsewhere.
  for (int y = 0; y < 9; ++y) raster.glyphs[1].bitmap[static_cast<std::size_t>(y * 2 + 1)] = 0xA0;
  // The default differs from the first character 'A', so a reader that confused the two would be
  // noticed.
  raster.default_char = 'C';
  for (uint16_t version : {uint16_t{0x200}, uint16_t{0x300}}) {
    SCOPED_TRACE(version);
    std::vector<FontFace> faces = read_all(fontgen::write_fnt(raster, version));
    ASSERT_EQ(faces.size(), 1u);
    const FontFace& f = faces[0];
    EXPECT_FALSE(f.vector);
    EXPECT_EQ(f.facename, "Tiny");
    EXPECT_EQ(f.pixheight, 9);
    EXPECT_EQ(f.default_char, 'C');
    ASSERT_EQ(f.glyphs.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(f.glyphs[k].width, raster.glyphs[k].width);
      EXPECT_EQ(f.glyphs[k].bitmap, raster.glyphs[k].bitmap);
    }
  }
  std::vector<FontFace> v = read_all(fontgen::write_fnt(vector_face("Vec")));
  ASSERT_EQ(v.size(), 1u);
  EXPECT_TRUE(v[0].vector);
  EXPECT_EQ(v[0].glyphs[1].strokes, vector_face("Vec").glyphs[1].strokes);
  EXPECT_TRUE(v[0].glyphs[2].strokes.empty());
}

TEST(FonFiles, every_font_resource_of_a_file_is_read) {
  // Raster and vector fonts and both header versions are mixed in one container, so each resource
  // has to be read by its own header rather than by that of the first.
  Bytes fon = fontgen::write_fon({fontgen::write_fnt(raster_face("One", 8)),
                                  fontgen::write_fnt(vector_face("Two")),
                                  fontgen::write_fnt(raster_face("Three", 12), 0x300)},
                                 "T", "FONTRES 100,96,96 : test");
  std::vector<FontFace> faces = read_all(fon);
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[0].facename, "One");
  EXPECT_EQ(faces[1].facename, "Two");
  EXPECT_TRUE(faces[1].vector);
  EXPECT_EQ(faces[2].pixheight, 12);
}

// ---- damaged files ------------------------------------------------------------------------

void put16(Bytes& b, std::size_t at, uint32_t v) {
  // Low byte first; bits above the sixteenth are dropped. The index is not checked, so both bytes
  // must lie inside the buffer.
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
uint32_t get16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
// get16 returns an unsigned 32-bit value, so moving the upper half up by 16 cannot overflow a
// signed int.
uint32_t get32(const Bytes& b, std::size_t at) { return get16(b, at) | get16(b, at + 2) << 16; }

TEST(DamagedFiles, a_resource_cut_short_anywhere_is_refused) {
  for (uint16_t version : {uint16_t{0x200}, uint16_t{0x300}}) {
    Bytes fnt = fontgen::write_fnt(raster_face("Cut", 6), version);
    // Every proper prefix is tried, from the empty file up to one byte short.
    for (std::size_t n = 0; n < fnt.size(); ++n)
      EXPECT_TRUE(refused(Bytes(fnt.begin(), fnt.begin() + static_cast<long>(n)))) << n;
  }
  Bytes vec = fontgen::write_fnt(vector_face("Cut"));
  for (std::size_t n = 0; n < vec.size(); ++n)
    EXPECT_TRUE(refused(Bytes(vec.begin(), vec.begin() + static_cast<long>(n)))) << n;
}

TEST(DamagedFiles, a_fon_cut_short_before_its_last_font_ends_is_refused) {
  Bytes fnt = fontgen::write_fnt(raster_face("Cut", 6));
  Bytes fon = fontgen::write_fon({fnt, fnt}, "T", "FONTRES");
  std::size_t end = fon.size();
  while (end > 0 && fon[end - 1] == 0) --end;  // the alignment padding after the last font
  // Each prefix tried lacks at least the last nonzero byte of the file. Prefixes that lose only
  // trailing zeros are left out, because a reader may rightly accept those.
  for (std::size_t n = 0; n < end; ++n)
    EXPECT_TRUE(refused(Bytes(fon.begin(), fon.begin() + static_cast<long>(n)))) << n;
}

// One way to damage a good file: apply edits a fresh copy in place, and what names the case when
// it fails. std::function is used because some cases capture offsets.
struct Damage {
  const char* what;
  std::function<void(Bytes&)> apply;
};

// Field offsets in a .FNT header.
constexpr std::size_t k_version = 0, k_size = 2, k_type = 66, k_ascent = 74, k_pix_height = 88,
                      k_first = 95, k_last = 96, k_face = 105, k_bits = 113, k_table = 118;

// The character table here has four bytes per entry, a 16-bit width and then a 16-bit bitmap
// offset. The fifth entry's offset is thus at 118 + 4 * 4 + 2 = 136. Pointing it at size - 2
// leaves two bytes for a glyph that needs at least one for each of its six rows.
TEST(DamagedFiles, raster_resources_with_bad_fields_are_refused) {
  const Damage cases[] = {
      {"unknown version", [](Bytes& b) { put16(b, k_version, 0x100); }},
      {"size past the end", [](Bytes& b) { put32(b, k_size, static_cast<uint32_t>(b.size() + 1)); }},
      {"size below the header", [](Bytes& b) { put32(b, k_size, 100); }},
      {"bitmaps in a device", [](Bytes& b) { put16(b, k_type, 4); }},
      {"zero height", [](Bytes& b) { put16(b, k_pix_height, 0); }},
      {"huge height", [](Bytes& b) { put16(b, k_pix_height, 0xFFFF); }},
      {"ascent below the cell", [](Bytes& b) { put16(b, k_ascent, 200); }},
      {"last before first", [](Bytes& b) { b[k_last] = static_cast<uint8_t>(b[k_first] - 1); }},
      {"more characters than the table", [](Bytes& b) { b[k_last] = 255; }},
      {"face name past the end", [](Bytes& b) { put32(b, k_face, 0xFFFFFFF0u); }},
      {"face name without its end",
       [](Bytes& b) {
         // The name starts on the very last byte, which is then made nonzero, so the search for
         // its terminator meets the end of the data.
         put32(b, k_face, static_cast<uint32_t>(b.size() - 1));
         b.back() = 'x';
       }},
      {"glyph offset past the end", [](Bytes& b) { put16(b, k_table + 2, 0xFFFF); }},
      {"glyph running off the end",
       [](Bytes& b) { put16(b, k_table + 4 * 4 + 2, static_cast<uint32_t>(b.size() - 2)); }},
      {"huge glyph", [](Bytes& b) { put16(b, k_table, 0xFFFF); }},
  };
  Bytes good = fontgen::write_fnt(raster_face("Bad", 6));
  // The undamaged font must be accepted first; otherwise the refusals below would prove nothing
  // about the damaged field.
  ASSERT_FALSE(refused(good));
  for (const Damage& d : cases) {
    Bytes b = good;
    d.apply(b);
    EXPECT_TRUE(refused(b)) << d.what;
    // The good font comes first, so its face may already have been read when the bad one fails,
    // and it must still be missing from the result.
    EXPECT_TRUE(refused(fontgen::write_fon({fontgen::write_fnt(raster_face("Ok", 6)), b}, "T", "F")))
        << d.what << " (the good font beside it is refused with it)";
  }
}

TEST(DamagedFiles, vector_resources_with_bad_strokes_are_refused) {
  // Table of vector_face: offsets (and widths) of 'A', 'B', 'C' and the end, from dfBitsOffset.
  const Damage cases[] = {
      {"stroke data past the end", [](Bytes& b) { put16(b, k_table + 12, 0xFFF0); }},
      {"glyph ending before it starts", [](Bytes& b) { put16(b, k_table + 4, 0x10); }},
      {"pen-up with no move after it (never ends)",
       [](Bytes& b) {  // 'A' runs into the pen-up of 'B' and ends before its move
         // The second entry is both the end of 'A' and the start of 'B', so a single write moves
         // the two together.
         put16(b, k_table + 4, 4);
       }},
      {"half a step",
       [](Bytes& b) { put16(b, k_table + 4, 1); }},
      {"stroke data offset past the end", [](Bytes& b) { put32(b, k_bits, 0x7FFFFFFF); }},
  };
  Bytes good = fontgen::write_fnt(vector_face("Vec"));
  ASSERT_FALSE(refused(good));
  for (const Damage& d : cases) {
    Bytes b = good;
    d.apply(b);
    EXPECT_TRUE(refused(b)) << d.what;
  }
}

TEST(DamagedFiles, containers_with_bad_tables_are_refused) {
  Bytes good = fontgen::write_fon({fontgen::write_fnt(raster_face("Ok", 6))}, "T", "F");
  uint32_t ne = get32(good, 0x3C);
  // The offset stored at 0x24 counts from the NE header, not from the start of the file, hence the
  // addition.
  uint32_t rsrc = ne + get16(good, ne + 0x24);
  // The resource table: shift, then the font directory's type (8 bytes) and entry (12), then
  // the fonts' type and entries.
  std::size_t font_type = rsrc + 2 + 8 + 12;
  // A type block holds its id at +0, the count at +2 and its first entry at +8; that entry begins
  // with the data offset, followed by the length at +10. The offsets are taken from the good file
  // and captured by value, and they hold for each case because each starts from a new copy.
  const Damage cases[] = {
      {"new header past the end", [](Bytes& b) { put32(b, 0x3C, 0xFFFFFFF0u); }},
      {"not an NE file", [ne](Bytes& b) { b[ne + 1] = 'X'; }},
      {"resource table past the end", [ne](Bytes& b) { put16(b, ne + 0x24, 0xFFFF); }},
      {"alignment shift beyond reason", [rsrc](Bytes& b) { put16(b, rsrc, 40); }},
      {"resource count beyond the file", [font_type](Bytes& b) { put16(b, font_type + 2, 0xFFFF); }},
      {"font resource past the end", [font_type](Bytes& b) { put16(b, font_type + 8, 0xFFFF); }},
      {"font resource too short", [font_type](Bytes& b) { put16(b, font_type + 10, 1); }},
      {"no font resources", [font_type](Bytes& b) { put16(b, font_type, 0x8002); }},
      {"table without its end", [font_type](Bytes& b) {
         // The file is cut right after the only font entry, 8 bytes of type block plus 12 of
         // entry, so the zero type that would close the table is gone.
         b.resize(font_type + 8 + 12);
       }},
  };
  ASSERT_FALSE(refused(good));
  for (const Damage& d : cases) {
    Bytes b = good;
    d.apply(b);
    EXPECT_TRUE(refused(b)) << d.what;
  }
}

TEST(DamagedFiles, a_file_of_many_fonts_sharing_one_huge_glyph_is_refused) {
  // Each of 256 characters points at the same 128 KB bitmap: 32 MB a font, and the container
  // lists the same font three times. The reader stops at its unpacking budget.
  platform::FontFace f = raster_face("Big", 1024, 0, 255);
  // The glyphs start out one pixel wide, 1024 bytes each, to keep the written font small; their
  // table entries are redirected below.
  for (platform::FontGlyph& g : f.glyphs) {
    g.width = 1;
    g.bitmap.assign(1024, 0);
  }
  f.ascent = 0;
  Bytes fnt = fontgen::write_fnt(f, 0x300);
  // 1024 pixels across make 128 bytes a row, times 1024 rows: 131072 bytes.
  Bytes bitmap(1024 * 128, 0);
  // The position must be taken before the insert, while the size still marks where the shared
  // bitmap will begin.
  uint32_t at = static_cast<uint32_t>(fnt.size());
  fnt.insert(fnt.end(), bitmap.begin(), bitmap.end());
  for (int k = 0; k < 256; ++k) {
    // Version 0x300 entries are six bytes: a 16-bit width and a 32-bit offset, from 148 on. The
    // last one, for character 255, starts at 148 + 255 * 6 = 1678.
    put16(fnt, 148 + static_cast<std::size_t>(k) * 6, 1024);
    put32(fnt, 148 + static_cast<std::size_t>(k) * 6 + 2, at);
  }
  // The size field was written before the bitmap was appended. Left alone, it would place the
  // bitmap outside the resource, and the font would be refused for the wrong reason.
  put32(fnt, k_size, static_cast<uint32_t>(fnt.size()));
  std::vector<FontFace> one;
  ASSERT_TRUE(read_font_file(fnt, "X", one));  // 32 MB for one font is still allowed
  // Three copies would unpack to 96 MB, so the two checks together place the limit at 32 MB or
  // more but below 96 MB, counted over the whole file and not per font.
  Bytes fon = fontgen::write_fon(std::vector<Bytes>(3, fnt), "T", "F");
  EXPECT_TRUE(refused(fon));
}

}  // namespace
}  // namespace fonts_test
