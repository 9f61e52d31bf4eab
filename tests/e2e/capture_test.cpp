// The captures by scripted runs: Ctrl+F5 screenshots, Ctrl+F6 sound, Ctrl+Alt+F5 and --video
// video, Ctrl+F7 the input record and its replay; none of the keys reaches the program.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The files of one kind a run wrote into its capture directory "caps", by name.
std::vector<fs::path> captures(const RunResult& r, const std::string& extension) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(r.file("caps"), ec)) {
    if (e.path().extension() == extension) files.push_back(e.path());
  }
  // "NAME.png" before "NAME-2.png"
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return a.string().size() != b.string().size() ? a.string().size() < b.string().size() : a < b;
  });
  return files;
}

std::vector<std::string> names_in(const RunResult& r) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(r.file("caps"), ec)) names.push_back(e.path().filename().string());
  return names;
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void expect_same_screen(const std::optional<Screenshot>& a, const std::optional<Screenshot>& b, const char* what) {
  ASSERT_TRUE(a && b) << what;
  EXPECT_EQ(a->indices, b->indices) << what;
  EXPECT_EQ(a->palette, b->palette) << what;
}

// A drawing with the mouse and the keyboard: a rectangle, an ellipse in another colour, typed
// keys that are no commands, raw motion, and an undo.
std::string session_input() {
  return after_title() + "move 300 200\nwait 30ms\npress left\nwait 2t\nmove 420 330\nwait 3t\nrelease left\n" +
         "wait 80ms\n" + pick(5) + "key e\nwait 45ms\nmove 200 250\npress left\nwait 2t\n" +
         "mickeys 40 -24\nwait 2t\nrelease left\nwait 70ms\ntype \"#q\\\"\"\nwait 20ms\nkey Ctrl+Z\n" +
         "wait 90ms\nkey Alt+F9\nwait 40ms\nkey Esc\nwait 33ms\nmove 500 100\nwait 1s\n";
}

TEST(Captures, keys_write_into_the_capture_directory_under_new_names_and_never_reach_the_program) {
  const std::string drawing = after_title() + click(400, 300);
  RunResult plain = run_script(drawing + "wait 100ms\n");
  RunResult captured = run_script(drawing + "key Ctrl+F5\nkey Ctrl+F5\nkey Ctrl+F6\nkey Ctrl+Alt+F5\nwait idle\n" +
                                      "key Ctrl+F6\nkey Ctrl+Alt+F5\nkey Ctrl+F7\n",
                                  {"--capture-dir", "caps"});
  ASSERT_EQ(captured.status, 0) << captured.err;
  expect_same_screen(plain.screenshot, captured.screenshot, "with and without the capture keys");
  EXPECT_EQ((*plain.state)["type"].as_int(), (*captured.state)["type"].as_int());

  // Two screenshots in the same second: the second takes the name "-2". (The names are the
  // host's clock, which may turn to the next second between them on a busy machine.)
  std::vector<fs::path> shots = captures(captured, ".png");
  ASSERT_EQ(shots.size(), 2u);
  const std::string first = shots[0].stem().string(), second = shots[1].stem().string();
  if (second.rfind(first, 0) == 0) {
    EXPECT_EQ(first + "-2", second);
  } else {
    EXPECT_LT(first, second);
  }
  // Each name says what the capture is, so that beside saved drawings ("quorlith-<time>.png")
  // a Downloads or Pictures folder shows which is which.
  const std::string stamp = "quorlith-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}-";
  EXPECT_TRUE(std::regex_match(shots[0].filename().string(), std::regex(stamp + "screenshot\\.png")))
      << shots[0];
  EXPECT_TRUE(std::regex_match(shots[1].filename().string(), std::regex(stamp + "screenshot(-2)?\\.png")))
      << shots[1];
  for (const fs::path& shot : shots) expect_same_screen(read_png(shot), captured.screenshot, "the screenshot");
  const struct {
    const char* extension;
    const char* kind;
  } kinds[] = {{".wav", "sound"}, {".gif", "video"}, {".txt", "input"}};
  for (const auto& k : kinds) {
    const std::vector<fs::path> files = captures(captured, k.extension);
    ASSERT_EQ(files.size(), 1u) << k.kind;
    EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                                 std::regex(stamp + k.kind + "\\" + k.extension)))
        << files[0];
  }
  // Nothing temporary stays behind.
  EXPECT_EQ(names_in(captured).size(), 5u);
}

TEST(Captures, a_capture_directory_that_cannot_be_made_is_reported_and_ends_with_status_3) {
  RunResult r = run_script(after_title() + "key Ctrl+F5\nwait idle\n", {"--capture-dir", ".script.txt/sub"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("cannot write the screenshot into .script.txt/sub"), std::string::npos) << r.err;
}

// ---- sound ------------------------------------------------------------------------------------

struct Wav {
  int rate = 0;
  std::vector<int16_t> samples;
};

Wav read_wav(const fs::path& p) {
  const std::string bytes = read_bytes(p);
  Wav w;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0) return w;
  auto u32 = [&](size_t at) {
    return uint32_t{uint8_t(bytes[at])} | uint32_t{uint8_t(bytes[at + 1])} << 8 | uint32_t{uint8_t(bytes[at + 2])} << 16 |
           uint32_t{uint8_t(bytes[at + 3])} << 24;
  };
  w.rate = static_cast<int>(u32(24));
  const size_t count = std::min<size_t>(u32(40), bytes.size() - 44) / 2;
  for (size_t i = 0; i < count; ++i) {
    w.samples.push_back(static_cast<int16_t>(uint16_t(uint8_t(bytes[44 + 2 * i])) | uint16_t(uint8_t(bytes[45 + 2 * i])) << 8));
  }
  return w;
}

// The frequency of the square wave between two sample positions, from its sign changes; 0 when silent.
double measured_hz(const Wav& w, size_t from, size_t to) {
  int changes = 0;
  bool sounding = false;
  for (size_t i = from + 1; i < to && i < w.samples.size(); ++i) {
    sounding = sounding || w.samples[i] != 0;
    changes += (w.samples[i] > 0) != (w.samples[i - 1] > 0);
  }
  if (!sounding) return 0.0;
  return changes / 2.0 * w.rate / static_cast<double>(to - from);
}

TEST(Captures, ctrl_f6_records_the_speaker_from_its_start_to_its_stop_as_the_audio_log_has_it) {
  // A key that is no command warbles four tones; the recording stops in the middle of the third.
  // Fixed waits: the recording's start is compared with the audio log to the millisecond.
  RunResult r = run_script(std::string("wait 1s\nkey r\nwait 300ms\n") +
                               "key Ctrl+F6\nwait 100ms\nkey q\nwait 300ms\nkey q\nwait 300ms\nkey q\n" +
                               "wait 100ms\nkey Ctrl+F6\nwait 300ms\n",
                           {"--capture-dir", "caps"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<fs::path> wavs = captures(r, ".wav");
  ASSERT_EQ(wavs.size(), 1u);
  const Wav w = read_wav(wavs[0]);
  ASSERT_EQ(w.rate, 44100);
  // 0.8 s, give or take the millisecond in which a key is taken.
  EXPECT_NEAR(static_cast<double>(w.samples.size()) / w.rate, 0.8, 0.002);

  const double start_ms = 1300;
  int compared = 0;
  for (size_t i = 0; i + 1 < r.audio.size(); ++i) {
    const double from = r.audio[i].ms - start_ms, to = r.audio[i + 1].ms - start_ms;
    if (from < 0 || to > 800 || to - from < 20) continue;
    // The middle of the tone, clear of where it starts and ends.
    const size_t a = static_cast<size_t>((from + 3) * w.rate / 1000), b = static_cast<size_t>((to - 3) * w.rate / 1000);
    EXPECT_NEAR(measured_hz(w, a, b), r.audio[i].hz, r.audio[i].hz * 0.03 + 1) << "the tone at " << r.audio[i].ms << " ms";
    ++compared;
  }
  EXPECT_GE(compared, 9);
  // Where the speaker is silent, so is the recording: the start, and the gaps between the warbles.
  EXPECT_EQ(measured_hz(w, 0, static_cast<size_t>(0.09 * w.rate)), 0.0);
}

// ---- video ------------------------------------------------------------------------------------

struct Gif {
  int width = 0, height = 0, frames = 0;
  int total_cs = 0;
  std::vector<std::vector<uint32_t>> palettes;  // per frame: its colours (local, else global)
};

std::optional<Gif> read_gif(const fs::path& p) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(p.string().c_str(), &error);
  if (gif == nullptr) return std::nullopt;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  Gif out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.frames = gif->ImageCount;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock gcb{};
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) out.total_cs += gcb.DelayTime;
    const ColorMapObject* map = gif->SavedImages[i].ImageDesc.ColorMap ? gif->SavedImages[i].ImageDesc.ColorMap : gif->SColorMap;
    std::vector<uint32_t> colors;
    for (int c = 0; map != nullptr && c < map->ColorCount; ++c) {
      const GifColorType& e = map->Colors[c];
      colors.push_back(uint32_t{e.Red} << 16 | uint32_t{e.Green} << 8 | e.Blue);
    }
    out.palettes.push_back(colors);
  }
  DGifCloseFile(gif, &error);
  return out;
}

TEST(Captures, ctrl_alt_f5_records_thirty_frames_a_second_of_palette_cycling_with_its_colours) {
  RunResult r = run_script(after_title() + "key F5\nwait 200ms\nkey Ctrl+Alt+F5\nwait 1s\nkey Ctrl+Alt+F5\nkey g\n" +
                               "wait 200ms\n",
                           {"--capture-dir", "caps"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<fs::path> gifs = captures(r, ".gif");
  ASSERT_EQ(gifs.size(), 1u);
  std::optional<Gif> gif = read_gif(gifs[0]);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->width, 640);
  EXPECT_EQ(gif->height, 480);
  // The palette changes at every pass: a frame every 1/30 s, never more.
  EXPECT_GE(gif->frames, 28);
  EXPECT_LE(gif->frames, 31);
  EXPECT_NEAR(gif->total_cs, 100, 3);
  int palette_changes = 0;
  for (size_t i = 1; i < gif->palettes.size(); ++i) palette_changes += gif->palettes[i] != gif->palettes[i - 1];
  EXPECT_GE(palette_changes, gif->frames - 2);
}

TEST(Captures, video_of_a_whole_run_shows_the_titles_sweep_and_stops_when_the_screen_is_still) {
  RunResult r = run_script("wait 4s\n", {"--video", "run.gif"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::optional<Gif> gif = read_gif(r.file("run.gif"));
  ASSERT_TRUE(gif);
  EXPECT_NEAR(gif->total_cs, 400, 3);
  // The title animates for a while, then the workspace waits for input: far fewer than 120.
  EXPECT_GE(gif->frames, 10);
  EXPECT_LT(gif->frames, 120);
  const auto& last = gif->palettes.back();
  // The last frame shows the final screen's palette.
  ASSERT_EQ(last.size(), r.screenshot->palette.size());
  for (size_t i = 0; i < last.size(); ++i) {
    const auto& rgb = r.screenshot->palette[i];
    EXPECT_EQ(last[i], uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]) << i;
  }
}

// ---- the input record -------------------------------------------------------------------------

TEST(Captures, the_input_record_replays_the_session_to_the_same_screen_and_state) {
  RunResult original = run_script(session_input() + "key Ctrl+F7\n", {"--capture-dir", "caps", "--seed", "4242"});
  ASSERT_EQ(original.status, 0) << original.err;
  std::vector<fs::path> records = captures(original, ".txt");
  ASSERT_EQ(records.size(), 1u);
  const std::string text = read_bytes(records[0]);
  EXPECT_EQ(text.rfind("seed 4242\n", 0), 0u) << text;
  EXPECT_NE(text.find("key Ctrl+z\n"), std::string::npos) << "the undo is part of the session";
  EXPECT_EQ(text.find("F7"), std::string::npos) << "the host keys are left out";

  // Replayed with no seed on the command line: the record's own.
  fs::copy_file(records[0], original.file("record.txt"));
  RunResult replay = run_binary({"--headless", "--script", original.file("record.txt").string(), "--screenshot",
                                 (*original.dir / "replay.png").string(), "--state",
                                 (*original.dir / "replay.json").string()});
  ASSERT_EQ(replay.status, 0) << replay.err;
  expect_same_screen(original.screenshot, original.read_screenshot("replay.png"), "the replay");
  std::optional<Json> state = original.read_state("replay.json");
  ASSERT_TRUE(state);
  for (const auto& [name, value] : original.state->object) {
    if (value.type == Json::Type::number) {
      EXPECT_EQ(value.number, (*state)[name].number) << name;
    }
  }
  // Another seed makes other random choices: the seed is what makes the replay the same.
  RunResult reseeded = run_binary({"--headless", "--script", original.file("record.txt").string(), "--seed", "7",
                                   "--screenshot", (*original.dir / "reseeded.png").string()});
  std::optional<Screenshot> other = original.read_screenshot("reseeded.png");
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->palette != original.screenshot->palette || other->indices != original.screenshot->indices);
}

}  // namespace
}  // namespace e2e
