// The run's outputs: indexed PNG screenshots, the state file, the audio log and the WAV file.
#include <png.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/host/audio_out.h"
#include "platform/host/output_file.h"
#include "platform/host/png.h"
#include "platform/host/state_file.h"
#include "platform/machine/clock.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

// Writes the run's outputs into a temporary directory for each test and reads them back, pictures
// through libpng and WAV files byte by byte. The rule behind the file tests is that a target
// either receives its whole content or stays as it was, with the reason in a WriteResult, and that
// no temporary file remains. Comparing listing() before and after a write checks this. state_json,
// audio_log_text and render_square_wave are tested on their own and also supply the expected
// content for the file writers.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quorlith_outputs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

// Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using OutputsTest = TempDir;

TEST_F(OutputsTest, screenshot_is_an_indexed_png_that_reads_back_as_indices_and_palette) {
  auto g = std::make_unique<GraphicsState>();
  // Marks in the first and last pixel and one inside would expose a wrong row order or row length.
  g->fb.row(0)[0] = 15;
  g->fb.row(479)[639] = 4;
  g->fb.row(100)[200] = 9;
  g->palette[9] = 0x3F2010;  // blue 63, green 32, red 16
  ASSERT_TRUE(write_screenshot_png(path("s.png"), *g));

  // The header's bit depth and colour type (bytes 24 and 25: after the signature, the chunk's
  // length and type, the width and the height): 8-bit indexed.
  const std::string bytes = read_file(path("s.png"));
  // The signature takes 8 bytes, then length, type, width and height take 4 each: 8 + 4 * 4 = 24.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_PALETTE);

  // The pixels and the palette through libpng's simplified reader, independent of our codec.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path("s.png").c_str()), 0) << image.message;
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u);
  ASSERT_EQ(image.colormap_entries, 16u);
  // With this format the reader returns one palette index per pixel and the palette as three bytes
  // per entry, red first.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  std::vector<uint8_t> colors(PNG_IMAGE_COLORMAP_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, colors.data()), 0) << image.message;
  // A 6-bit channel v is stored as (v << 2) | (v >> 4): red 16 gives 64 | 1 = 65, green 32 gives
  // 128 | 2 = 130 and blue 63 gives 255.
  EXPECT_EQ(colors[9 * 3 + 0], (16 << 2) | (16 >> 4));
  EXPECT_EQ(colors[9 * 3 + 1], (32 << 2) | (32 >> 4));
  EXPECT_EQ(colors[9 * 3 + 2], 255);
  // Entry 7 was not changed, so this checks a default colour: 0x2A gives 168 | 2 = 170.
  EXPECT_EQ(colors[7 * 3 + 0], (0x2A << 2) | (0x2A >> 4));
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), g->fb.pixels.begin()));
}

TEST_F(OutputsTest, indexed_png_reads_back_as_written_and_other_pictures_are_refused) {
  IndexedImage small;
  small.width = 3;
  small.height = 2;
  // Two rows of three pixels, which use all three palette entries.
  small.indices = {0, 1, 1, 1, 0, 2};
  small.palette = {{0, 0, 0}, {255, 128, 1}, {9, 8, 7}};
  ASSERT_TRUE(write_indexed_png(path("small.png"), small));
  std::optional<IndexedImage> back = read_indexed_png(path("small.png"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->indices, small.indices);
  EXPECT_EQ(back->palette, small.palette);

  // An RGB picture, a truncated file and a missing one are not indexed pictures.
  png_image rgb{};
  rgb.version = PNG_IMAGE_VERSION;
  rgb.width = 2;
  rgb.height = 2;
  rgb.format = PNG_FORMAT_RGB;
  // 2 * 2 pixels of 3 bytes each make 12.
  const std::vector<uint8_t> rgb_pixels(12, 200);
  ASSERT_NE(png_image_write_to_file(&rgb, path("rgb.png").c_str(), 0, rgb_pixels.data(), 0, nullptr), 0);
  EXPECT_FALSE(read_indexed_png(path("rgb.png")));
  const std::string whole = read_file(path("small.png"));
  // The unnamed stream closes at the end of the statement, so the half file is on disk before it
  // is read.
  std::ofstream(path("cut.png"), std::ios::binary) << whole.substr(0, whole.size() / 2);
  EXPECT_FALSE(read_indexed_png(path("cut.png")));
  EXPECT_FALSE(read_indexed_png(path("none.png")));
}

// What the directory holds, so a test can tell that nothing was left behind or replaced.
std::vector<std::string> listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    // The file type is part of each entry, so a directory or pipe replaced by a regular file of
    // the same name changes the listing.
    names.push_back(e.path().lexically_relative(dir).string() + ":" + std::to_string(static_cast<int>(e.status().type())));
  }
  // Directory iteration has no fixed order; sorting makes two listings comparable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(OutputsTest, a_target_that_cannot_take_the_file_is_left_as_it_was_with_the_reason) {
  std::filesystem::create_directories(path("a_directory"));
  // A rename could put a regular file over a pipe without an error, so this target has to be
  // refused by its type.
  ASSERT_EQ(::mkfifo(path("a_pipe").c_str(), 0644), 0);
  {
    // The inner block closes the stream, so the text is written out before the test goes on.
    std::ofstream keep(path("a_directory/inside.txt"));
    keep << "kept";
  }
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"a_directory", "Is a directory"},
      {"no/such/dir.png", "No such file or directory"},
      {"a_pipe", "not a regular file"},
      {"a_directory/", "Is a directory"},
  };
  auto g = std::make_unique<GraphicsState>();
  auto m = std::make_unique<Machine>();
  // Taken once all the targets stand; after each refused write the directory must match it
  // exactly.
  const std::vector<std::string> before = listing(dir_);
  for (const Case& c : cases) {
    WriteResult shot = write_screenshot_png(path(c.name), *g);
    EXPECT_FALSE(shot) << c.name;
    EXPECT_EQ(shot.reason, c.reason) << c.name;
    // The state file must fail for the same reason as the screenshot on each target.
    WriteResult state = write_state_file(path(c.name), *m);
    EXPECT_EQ(state.reason, c.reason) << c.name;
    EXPECT_EQ(listing(dir_), before) << c.name << ": a file was left behind or the target replaced";
  }
  EXPECT_EQ(read_file(path("a_directory/inside.txt")), "kept");
}

TEST_F(OutputsTest, an_output_replaces_an_older_file_whole_keeping_its_permissions_and_links) {
  {
    std::ofstream old(path("old.json"));
    old << "an older, longer state file that must not show through";
  }
  // A new file commonly gets 0644, so 0640 afterwards shows that the old permissions were carried
  // over.
  std::filesystem::permissions(path("old.json"), std::filesystem::perms(0640));
  std::filesystem::create_symlink("old.json", path("link.json"));
  auto m = std::make_unique<Machine>();
  // Written through the link: the content must land in old.json while link.json stays a link.
  ASSERT_TRUE(write_state_file(path("link.json"), *m));
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.json")));
  EXPECT_EQ(read_file(path("old.json")), state_json(*m));
  EXPECT_EQ(std::filesystem::status(path("old.json")).permissions(), std::filesystem::perms(0640));
  // Just old.json and link.json, so no temporary file remains.
  EXPECT_EQ(listing(dir_).size(), 2u);
}

// A script's outputs: only a new name is written; whatever already stands there, a link to a
// file or to nothing included, stays as it was, and so does what a link points at.
TEST_F(OutputsTest, an_output_that_never_replaces_refuses_every_name_already_taken) {
  std::ofstream(path("kept.txt")) << "kept";
  std::filesystem::create_directories(path("a_directory"));
  std::filesystem::create_symlink("kept.txt", path("link.png"));
  std::filesystem::create_symlink("nowhere.txt", path("dangling.png"));
  auto g = std::make_unique<GraphicsState>();
  const std::vector<std::string> before = listing(dir_);
  // A file, a directory, a link to a file and a link to nothing each count as a taken name.
  for (const char* name : {"kept.txt", "a_directory", "link.png", "dangling.png"}) {
    WriteResult shot = write_screenshot_png(path(name), *g, Replacing::never);
    EXPECT_FALSE(shot) << name;
    EXPECT_EQ(shot.reason, k_name_taken) << name;
    EXPECT_EQ(listing(dir_), before) << name << ": a file was left behind or the target replaced";
  }
  EXPECT_EQ(read_file(path("kept.txt")), "kept");
  // Writing through the dangling link would have created this file.
  EXPECT_FALSE(std::filesystem::exists(path("nowhere.txt")));
  // A file that takes the name while the output is being written is kept too.
  OutputFile racing(path("late.json"), Replacing::never);
  ASSERT_TRUE(racing.write("{}"));
  std::ofstream(path("late.json")) << "came first";
  // The name was free when the output was begun, so commit itself has to notice that it has been
  // taken since.
  EXPECT_EQ(racing.commit().reason, k_name_taken);
  EXPECT_EQ(read_file(path("late.json")), "came first");
  ASSERT_TRUE(write_screenshot_png(path("new.png"), *g, Replacing::never));
  EXPECT_EQ(listing(dir_).size(), before.size() + 2) << "late.json and new.png, and no temporary file";
}

TEST_F(OutputsTest, an_output_given_up_or_abandoned_leaves_neither_a_file_nor_a_temporary) {
  {
    OutputFile out(path("given_up.txt"));
    ASSERT_TRUE(out.write("half of it"));
    // Once an output has failed, further writes are refused and commit reports the reason given
    // here.
    out.fail("stopped");
    EXPECT_FALSE(out.write("more"));
    EXPECT_EQ(out.commit().reason, "stopped");
  }
  {
    OutputFile out(path("abandoned.txt"));
    // Leaving the block without a commit must discard the temporary file.
    out.write("never committed");
  }
  EXPECT_TRUE(listing(dir_).empty());
}

TEST_F(OutputsTest, state_file_lists_program_keys_then_the_platform_settings) {
  auto m = std::make_unique<Machine>();
  MachineBinding bound(*m);
  // The reporter supplies the program's own keys, here with a number, a text, a record and a
  // nested list so that each kind is formatted.
  set_state_reporter([] {
    StateValue pair = StateValue::of_list({StateValue::of_number(1), StateValue::of_number(-2)});
    return StateReport{{"tool", StateValue::of_number(4)},
                       {"name", StateValue::of_text("x")},
                       {"record", StateValue::of_record({{"pair", pair}, {"on", StateValue::of_bool(false)}})}};
  });
  m->graphics.settings.color = 12;
  m->graphics.settings.linestyle = 0xF0F0;
  m->graphics.graphics_mode = true;
  m->mouse.cursor_counter = 0;
  m->fonts.settings.text_vector = {0, 1};
  std::string json = state_json(*m);
  // The first quote in the whole text must be the one that opens "tool", which proves that nothing
  // precedes the program's keys.
  EXPECT_EQ(json.find("\"tool\": 4"), json.find('"'));  // program keys come first
  // Numbers are written in decimal: 0xF0F0 is 61680, and palette entries 0x2A0000 and 0x2A00 are
  // 2752512 and 10752. A solid fill and an unselected font are written as null.
  for (const char* part : {"\"name\": \"x\"", R"("record": {"pair": [1, -2], "on": false})",
                           "\"current_color\": 12", "\"linestyle\": 61680",
                           "\"fillmask\": null", "\"palette\": [0, 2752512, 10752,", "\"text_vector\": [0, 1]",
                           "\"font\": null", "\"cursor_shown\": true", "\"video_mode\": \"graphics\""}) {
    EXPECT_NE(json.find(part), std::string::npos) << part << " in\n" << json;
  }

  // With fill_solid cleared, the mask is listed as eight numbers in place of null.
  m->graphics.settings.fill_solid = false;
  m->graphics.settings.fillmask = {0xAA, 0x55, 0, 0, 0, 0, 0, 255};
  FontFace raster;
  // The quotes in the name must come out escaped, or the JSON would break.
  raster.facename = "Tms \"Rmn\"";
  raster.pixheight = 16;
  raster.avgwidth = 7;
  FontFace vec;
  vec.vector = true;
  vec.facename = "Modern";
  vec.pixheight = 100;
  m->fonts.faces = {raster, vec};
  // current is an index into faces: 0 is the raster face and 1 the vector face.
  m->fonts.settings.current = 0;
  json = state_json(*m);
  EXPECT_NE(json.find("\"fillmask\": [170, 85, 0, 0, 0, 0, 0, 255]"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("font": {"face": "Tms \"Rmn\"", "pixheight": 16, "avgwidth": 7})"), std::string::npos)
      << json;
  m->fonts.settings.current = 1;
  // A vector face reports the size it is scaled to, 30 by 20, and not its own pixheight of 100.
  m->fonts.settings.scaled_height = 30;
  m->fonts.settings.scaled_width = 20;
  json = state_json(*m);
  EXPECT_NE(json.find(R"("font": {"face": "Modern", "pixheight": 30, "avgwidth": 20})"), std::string::npos)
      << json;
}

TEST(JsonString, escapes_quotes_backslashes_and_bytes_outside_ascii) {
  EXPECT_EQ(json_string("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(json_string("\n\x82"), R"("\u000a\u0082")");
}

TEST(AudioLog, lists_each_change_in_milliseconds_and_hertz) {
  std::vector<ToneChange> changes = {{1234567000, 660.3135}, {1400000000, 0.0}};
  // Nanoseconds are divided by 1000000, so 1234567000 gives 1234.567. Frequencies are cut to two
  // decimals, and 0.00 marks silence.
  EXPECT_EQ(audio_log_text(changes), "1234.567 660.31\n1400.000 0.00\n");
}

TEST(SquareWave, sounds_only_between_changes_at_the_given_frequency) {
  // 441 Hz: a period of exactly 100 samples, 50 up and 50 down.
  std::vector<ToneChange> changes = {{100000000, 441.0}, {200000000, 0.0}};
  std::vector<int16_t> s = render_square_wave(changes, 300000000);
  // 0.3 s at 44100 samples a second is 13230. The tone runs from sample 4410 (0.1 s) up to 8820
  // (0.2 s).
  ASSERT_EQ(s.size(), 13230u);
  EXPECT_EQ(s[4409], 0);
  int positive = 0, negative = 0, flips = 0;
  for (size_t i = 4410; i < 8820; ++i) {
    (s[i] > 0 ? positive : negative)++;
    if (i > 4410 && (s[i] > 0) != (s[i - 1] > 0)) ++flips;
  }
  // 0.1 s is 44.1 periods: 44 whole ones and the first 10 samples (high) of the next.
  EXPECT_EQ(positive, 44 * 50 + 10);
  EXPECT_EQ(negative, 44 * 50);
  // The wave changes sign every 50 samples: at 50, 100 and so on up to 4400, which makes 88
  // changes.
  EXPECT_EQ(flips, 2 * 44);
  EXPECT_EQ(s[8820], 0);
  EXPECT_EQ(s.back(), 0);
}

TEST_F(OutputsTest, recorder_streams_the_same_log_and_wave_as_the_whole_list_gives) {
  // Two changes share one time, and 1 ms is 44.1 samples, so the streamed wave must treat equal
  // times and fractional sample positions as the whole-list version does.
  const std::vector<ToneChange> changes = {{1000000, 660.3}, {55000000, 0.0}, {55000000, 1193.18},
                                           {400000000, 50.0}, {999999999, 0.0}};
  const uint64_t end_ns = 1250000000ULL;
  {
    AudioRecorder recorder(path("a.txt"), path("a.wav"));
    for (const ToneChange& c : changes) recorder.hear(c);
    EXPECT_EQ(listing(dir_).size(), 2u) << "the outputs are temporary files until the end";
    EXPECT_FALSE(std::filesystem::exists(path("a.wav")));
    WriteResult log, wav;
    // Finishing gives both files their final names and extends the wave from the last change to
    // end_ns.
    recorder.finish(end_ns, log, wav);
    ASSERT_TRUE(log) << log.reason;
    ASSERT_TRUE(wav) << wav.reason;
  }
  EXPECT_EQ(read_file(path("a.txt")), audio_log_text(changes));
  std::vector<int16_t> expected = render_square_wave(changes, end_ns);
  std::string bytes = read_file(path("a.wav"));
  // A 44-byte header, then two bytes for each 16-bit sample.
  ASSERT_EQ(bytes.size(), 44 + 2 * expected.size());
  std::string data;
  for (int16_t v : expected) {
    // Samples are stored low byte first; the unsigned cast makes the shift below bring in zeros
    // for negative samples.
    data += static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
    data += static_cast<char>(static_cast<uint16_t>(v) >> 8);
  }
  EXPECT_TRUE(bytes.substr(44) == data);
  // The casts keep bytes of 0x80 and above from being sign-extended where char is signed. The
  // length sits at offset 40, low byte first.
  uint32_t data_size = static_cast<uint8_t>(bytes[40]) | static_cast<uint8_t>(bytes[41]) << 8 |
                       static_cast<uint8_t>(bytes[42]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[43])) << 24;
  EXPECT_EQ(data_size, 2 * expected.size());
}

TEST_F(OutputsTest, wav_file_has_a_pcm_header_and_the_samples) {
  std::vector<ToneChange> changes = {{0, 1000.0}};
  ASSERT_TRUE(write_wav(path("a.wav"), changes, 1000000000ULL));
  std::string bytes = read_file(path("a.wav"));
  // One second of mono 16-bit sound: 44 + 2 * 44100 = 88244 bytes.
  ASSERT_EQ(bytes.size(), 44u + 2 * 44100);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // These eight bytes are the form type "WAVE" followed by the first chunk's id, "fmt " with its
  // trailing space.
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  // Offset 24 holds the sample rate and offset 40 the length of the sample data in bytes.
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(u32(40), 2u * 44100);
}

}  // namespace
}  // namespace platform
