// Saved drawings: the PNG round trip, ordinary pictures, and every kind of bad file refused.
#include "platform/session/session_file.h"

#include "platform/host/new_file.h"

#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "session_fixture.h"

namespace platform {
namespace {

using session_test::install;
using session_test::paint;

// Widening each byte to 32 bits before the shift matters: a plain uint8_t would be promoted to
// signed int, and a first byte of 0x80 or more would not fit after a shift by 24.
uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
void put_be32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Where the chunk `type` starts (its length field) in a PNG file.
size_t find_chunk(const std::vector<uint8_t>& png, const char* type) {
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, and the first one
  // follows the 8-byte signature. The length counts the data alone, so the step to the next chunk
  // is 12 more than it.
  for (size_t at = 8; at + 12 <= png.size(); at += 12 + be32(&png[at])) {
    if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
  }
  // Zero can stand for "not found" because the signature occupies offset 0 and no chunk starts
  // before 8.
  return 0;
}

// The PNG with the session chunk's data replaced (and its CRC made right again).
std::vector<uint8_t> with_session_payload(const std::vector<uint8_t>& png, const std::vector<uint8_t>& data) {
  // The PNG must already hold a session chunk. The file is rebuilt around it rather than patched
  // in place, so the new data may have another length than the old.
  const size_t at = find_chunk(png, k_session_chunk);
  const uint32_t old_length = be32(&png[at]);
  std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
  out.resize(at + 8);
  put_be32(&out[at], static_cast<uint32_t>(data.size()));
  std::memcpy(&out[at + 4], k_session_chunk, 4);
  out.insert(out.end(), data.begin(), data.end());
  // A chunk's CRC covers its type and its data but not its length field. The inner call hashes the
  // four type bytes and the outer one continues from that value over the data.
  const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, &out[at + 4], 4), data.data(), static_cast<uInt>(data.size())));
  out.resize(out.size() + 4);
  put_be32(&out[out.size() - 4], crc);
  // The copy resumes after the whole old chunk, which is why the old length is used here and not
  // the new one.
  out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 12 + old_length), png.end());
  return out;
}

// The data of the session chunk alone: it begins 8 bytes in, after the length and type, and stops
// before the CRC. It pairs with with_session_payload, which puts a changed copy back.
std::vector<uint8_t> session_payload(const std::vector<uint8_t>& png) {
  const size_t at = find_chunk(png, k_session_chunk);
  return {png.begin() + static_cast<std::ptrdiff_t>(at + 8),
          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + be32(&png[at]))};
}

class SessionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install(*m);
    paint(*m, 150, 80, 4);
    // Palette entries hold six bits per channel with red in the low byte: here red 0x10, green
    // 0x20 and blue 0x3F.
    m->graphics.palette[4] = 0x3F2010;
    session_test::program = {5, 77};
    saved = take_snapshot(*m);
    std::string error;
    // The corners are inclusive and lie one pixel inside the fixture's drawing area of 100, 40 to
    // 200, 120.
    ASSERT_TRUE(encode_session_png(saved, 101, 41, 199, 119, png, error)) << error;
  }
  std::unique_ptr<Machine> m = std::make_unique<Machine>();
  Snapshot saved;
  std::vector<uint8_t> png;
};

TEST_F(SessionFileTest, a_saved_file_is_a_picture_of_the_area_and_carries_the_whole_session) {
  // As any viewer reads it: libpng's simplified API, the area's size, the live palette.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  // 199 - 101 + 1 = 99 columns and 119 - 41 + 1 = 79 rows.
  EXPECT_EQ(image.width, 99u);
  EXPECT_EQ(image.height, 79u);
  EXPECT_EQ(image.colormap_entries, 16u);
  // The output format has to be chosen between the begin and finish calls, and before
  // PNG_IMAGE_SIZE, which computes the buffer size from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // The pixel painted at (150, 80) is at column 49, row 39 of the picture, so its bytes start at
  // (39 * 99 + 49) * 3 = 11730.
  const uint8_t* at = &rgb[((80 - 41) * 99 + (150 - 101)) * 3];
  EXPECT_EQ(at[0], 0x41);  // 0x10 six-bit red shown as 8 bits
  EXPECT_EQ(at[1], 0x82);
  EXPECT_EQ(at[2], 0xFF);

  OpenedFile opened;
  std::string error;
  ASSERT_TRUE(decode_session_png(png, opened, error)) << error;
  ASSERT_TRUE(opened.session);
  EXPECT_EQ(opened.session->screen, saved.screen);
  EXPECT_EQ(opened.session->palette, saved.palette);
  EXPECT_EQ(opened.session->program, saved.program);
  EXPECT_EQ(opened.session->random_seed, saved.random_seed);
}

TEST_F(SessionFileTest, bad_files_are_refused_with_their_reason) {
  std::vector<uint8_t> payload = session_payload(png);
  // Changes one byte of the session data and makes the chunk's CRC match again, so that the PNG
  // layer has nothing to object to and the refusal must come from the checks on the session data
  // itself.
  auto patched = [&](size_t offset, uint8_t value) {
    std::vector<uint8_t> p = payload;
    p[offset] = value;
    return with_session_payload(png, p);
  };
  std::vector<uint8_t> wrong_length = png;
  // Five more than the true length makes a reader take the chunk's CRC and the first byte of the
  // next chunk as data, and look for the CRC in the wrong place.
  put_be32(&wrong_length[find_chunk(png, k_session_chunk)], be32(&png[find_chunk(png, k_session_chunk)]) + 5);
  // The 33 bytes are the 8-byte signature and a 25-byte IHDR chunk. Width is at 16, height at 20,
  // and the CRC at 29 covers the 17 bytes of type and data from 12. No image data follows, so the
  // size in the header is all there is to refuse.
  std::vector<uint8_t> huge(png.begin(), png.begin() + 33);  // signature and IHDR
  put_be32(&huge[16], 20000);
  put_be32(&huge[20], 20000);
  put_be32(&huge[29], static_cast<uint32_t>(crc32(0, &huge[12], 17)));
  const uint8_t iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  huge.insert(huge.end(), iend, iend + 12);
  const std::string text = "just some text\n";

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* reason;
  };
  // The XOR cases change their byte whatever value it had, so they cannot turn into an undamaged
  // file when the encoder's output changes.
  const Case cases[] = {
      {"truncated", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)),
       "damaged"},
      {"wrong chunk length", wrong_length, "damaged"},
      {"bad checksum", patched(12, static_cast<uint8_t>(payload[12] ^ 0xFF)), "checksum"},
      {"newer version", patched(4, k_snapshot_version + 1), "newer"},
      {"not our chunk", patched(0, 'X'), "not Quorlith's"},
      {"compressed data damaged", patched(payload.size() - 3, static_cast<uint8_t>(payload[payload.size() - 3] ^ 0x55)),
       "damaged"},
      {"20000 x 20000", huge, "too large"},
      {"a text file", std::vector<uint8_t>(text.begin(), text.end()), "not a PNG"},
      {"empty", {}, "not a PNG"},
  };
  for (const Case& c : cases) {
    // Both are made anew for each case, so a reason left by the case before cannot satisfy the
    // search below.
    OpenedFile opened;
    std::string error;
    EXPECT_FALSE(decode_session_png(c.file, opened, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST_F(SessionFileTest, a_session_whose_globals_are_out_of_range_does_not_fit) {
  std::string error;
  // The unchanged snapshot must fit first; otherwise the refusals below would not show that the
  // changed field caused them.
  EXPECT_TRUE(check_snapshot(*m, saved, error)) << error;
  Snapshot bad = saved;
  // The fixture's restore hook accepts values up to 200. Two bytes is the right size for a whole
  // snapshot, so only the 250 is at fault, and the message is the hook's own.
  bad.program = {5, 250};
  EXPECT_FALSE(check_snapshot(*m, bad, error));
  EXPECT_EQ(error, "global out of range");
  bad = saved;
  bad.font.current = 3;  // no fonts are registered here
  EXPECT_FALSE(check_snapshot(*m, bad, error));
}

TEST(OrdinaryPicture, a_colour_png_reads_as_rgba_and_a_small_indexed_one_keeps_its_indices) {
  auto encode = [](png_uint_32 format, png_uint_32 colormap_entries, const void* pixels, const void* colormap) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = format;
    image.colormap_entries = colormap_entries;
    png_alloc_size_t size = 0;
    // The simplified API is run twice: this pass only finds the size needed, the next one writes
    // into a buffer of that size. The second call also stores the bytes really written in size, to
    // which the vector is then cut.
    png_image_write_get_memory_size(image, size, 0, pixels, 0, colormap);
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap));
    out.resize(size);
    return out;
  };
  const uint8_t rgb[] = {255, 0, 0, 0, 0, 255};
  OpenedFile opened;
  std::string error;
  ASSERT_TRUE(decode_session_png(encode(PNG_FORMAT_RGB, 0, rgb, nullptr), opened, error)) << error;
  EXPECT_FALSE(opened.session);
  EXPECT_FALSE(opened.picture.indexed);
  // The file has no alpha channel, so each pixel gets an opaque 255 as its fourth byte.
  EXPECT_EQ(opened.picture.pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));

  const uint8_t indices[] = {1, 0};
  const uint8_t colormap[] = {0, 0, 0, 10, 20, 30};
  // The same OpenedFile is used again, so this also requires the second decode to replace the
  // colour picture's pixels.
  ASSERT_TRUE(decode_session_png(encode(PNG_FORMAT_RGB_COLORMAP, 2, indices, colormap), opened, error)) << error;
  ASSERT_TRUE(opened.picture.indexed);
  EXPECT_EQ(opened.picture.pixels, (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(opened.picture.palette.at(1), (std::array<uint8_t, 3>{10, 20, 30}));
}

// Any PNG libpng writes, in each layout, holds exactly the picture data its header promises: the
// bound on inflating never refuses a sound file (odd sizes, every pass of an interlaced one empty
// or not, bits packed below a byte, 16-bit channels).
std::vector<uint8_t> written_png(png_uint_32 width, png_uint_32 height, int depth, int color_type, int interlace) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports a failure by jumping back here with a non-zero
  // value. The empty vector returned then is not a PNG, so the caller's decode fails and the test
  // shows it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, depth, color_type, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colors[16] = {};
  // A palette may not have more entries than the bit depth can address, and the array holds 16:
  // depth 1 gives 2 entries, depths 4 and 8 give 16.
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, colors, 1 << std::min(depth, 4));
  png_write_info(png, info);
  std::vector<uint8_t> row(png_get_rowbytes(png, info), 0x5A);
  // The filler 0x5A would be index 90 at depth 8, beyond the 16 palette entries; index 0 exists at
  // every depth.
  if (color_type == PNG_COLOR_TYPE_PALETTE) std::fill(row.begin(), row.end(), 0);
  // Gives 7 for Adam7 and 1 otherwise. Every pass must be handed all the full-width rows; libpng
  // picks out the pixels that belong to the pass.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(OrdinaryPicture, every_layout_within_its_promise_opens) {
  struct Layout {
    int depth, color_type;
  };
  const Layout layouts[] = {{1, PNG_COLOR_TYPE_PALETTE}, {4, PNG_COLOR_TYPE_PALETTE}, {8, PNG_COLOR_TYPE_PALETTE},
                            {2, PNG_COLOR_TYPE_GRAY},    {16, PNG_COLOR_TYPE_GRAY},   {8, PNG_COLOR_TYPE_RGB},
                            {16, PNG_COLOR_TYPE_RGB_ALPHA}, {8, PNG_COLOR_TYPE_GRAY_ALPHA}};
  // A 1x1 picture leaves every Adam7 pass but the first empty, and widths such as 9, 17 and 33 end
  // partway through a byte at low depths.
  const std::pair<png_uint_32, png_uint_32> sizes[] = {{1, 1}, {2, 3}, {5, 1}, {9, 9}, {17, 3}, {33, 65}};
  for (const Layout& l : layouts) {
    for (const auto& [w, h] : sizes) {
      for (int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7}) {
        const std::vector<uint8_t> file = written_png(w, h, l.depth, l.color_type, interlace);
        OpenedFile opened;
        std::string error;
        EXPECT_TRUE(decode_session_png(file, opened, error))
            << w << "x" << h << " depth " << l.depth << " type " << l.color_type << " interlace " << interlace
            << ": " << error;
      }
    }
  }
}

TEST(NewFile, a_name_that_is_taken_is_never_replaced) {
  const auto dir = std::filesystem::temp_directory_path() / "quorlith_new_file_test";
  // A drawing-2.png left by an interrupted run would push the new file on to another name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The unnamed stream is closed at the end of this statement, so the text is on disk before
  // write_new_file looks at the directory.
  std::ofstream(dir / "drawing.png") << "keep me";
  std::string error;
  auto first = write_new_file(dir.string(), "drawing", ".png", {1, 2, 3}, error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(std::filesystem::path(*first).filename(), "drawing-2.png");
  std::ifstream kept(dir / "drawing.png");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me");
  // An ordinary file cannot be created under /proc, so this exercises the failure path, which must
  // also give a reason.
  EXPECT_FALSE(write_new_file("/proc/quorlith-nowhere", "drawing", ".png", {1}, error));
  EXPECT_FALSE(error.empty());
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file was left";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
