// The time-lapse of a making (--timelapse FILE OUT.gif, Ctrl+F8): its last frame is the saved
// picture, its length is the one asked for, idle stretches are cut short, and what it cannot make
// is refused with a message and leaves every file as it was.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A GIF played through: every frame as the whole picture shows it then (0x00RRGGBB) and its delay.
struct Played {
  int width = 0, height = 0;
  std::vector<std::vector<uint32_t>> pictures;
  // One delay for each entry of pictures, at the same index, in the hundredths of a second that
  // GIF itself counts in: 200 is two seconds.
  std::vector<int> delays_cs;
  int total_cs() const {
    int total = 0;
    for (int d : delays_cs) total += d;
    return total;
  }
};

// Decodes the whole file at once, then lays each frame over the canvas left by the one before, so
// a frame that covers only part of the picture still yields a full one. A file that cannot be
// opened or decoded gives nullopt, which callers must assert on before they dereference.
std::optional<Played> play_gif(const fs::path& p) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(p.string().c_str(), &error);
  if (gif == nullptr) return std::nullopt;
  if (DGifSlurp(gif) != GIF_OK) {
    // The handle is open by now, so this early return has to close it as the normal path does.
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  Played out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  // The start value has its top byte set, which no packed colour has. A pixel that no frame ever
  // covered therefore compares unequal to every colour from colors_of, black included.
  std::vector<uint32_t> canvas(static_cast<size_t>(out.width) * out.height, 0xFF000000);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    // A frame's own colour table takes precedence over the file's shared one; the raster holds
    // only indexes, so the wrong table would give wrong colours without any error.
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType& c = map->Colors[image.RasterBits[y * d.Width + x]];
        // The frame's pixels are relative to its own corner, so Left and Top shift them to their
        // place on the canvas.
        canvas[static_cast<size_t>(d.Top + y) * out.width + d.Left + x] =
            uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
      }
    }
    // A frame without a graphics control block has no delay to read and counts as 0.
    GraphicsControlBlock gcb{};
    DGifSavedExtensionToGCB(gif, i, &gcb);
    // Pushes a copy: the canvas goes on changing with the next frame, while the stored picture
    // must stay as it was.
    out.pictures.push_back(canvas);
    out.delays_cs.push_back(gcb.DelayTime);
  }
  DGifCloseFile(gif, &error);
  return out;
}

// A picture's colours, pixel by pixel.
std::vector<uint32_t> colors_of(const Screenshot& s) {
  std::vector<uint32_t> out;
  for (uint8_t i : s.indices) {
    const auto& rgb = s.palette.at(i);
    // Packed exactly as play_gif packs its canvas, so the two vectors compare directly. Comparing
    // colours rather than indexes leaves the GIF free to order its palette differently from the
    // PNG.
    out.push_back(uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2]);
  }
  return out;
}

// The extension includes its dot. With the error code passed, a directory that does not exist
// gives an empty list instead of an exception, and the callers' checks on the size report it.
std::vector<fs::path> files_in(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == extension) files.push_back(e.path());
  }
  // Directory order is unspecified; sorting makes the result the same in every run.
  std::sort(files.begin(), files.end());
  return files;
}

// A file that cannot be opened reads as an empty string, so comparing against known contents also
// fails when the file is gone.
std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stroke of the lined rectangle from (x1, y1) to (x2, y2), as a hand draws it.
std::string stroke(int x1, int y1, int x2, int y2) {
  std::string s = "move " + at(x1, y1) + "\nwait 30ms\npress left\n";
  // Ten moves 20 ms apart. The division comes last, so step 10 lands exactly on (x2, y2): from 300
  // to 420 the x values are 312, 324 and so on up to 420. With the waits around the press, a
  // stroke scripts 260 ms of time.
  for (int i = 1; i <= 10; ++i) {
    s += "wait 20ms\nmove " + at(x1 + (x2 - x1) * i / 10, y1 + (y2 - y1) * i / 10) + "\n";
  }
  return s + "wait 30ms\nrelease left\nwait idle\n";
}

// A drawing made in the run, saved (Ctrl+S, the file carries its making) and its input record
// written (Ctrl+F7): the run, and the files a time-lapse is made of.
struct Made {
  RunResult run;
  // Either path stays empty unless exactly one such file was found, so tests can assert on it
  // before use.
  fs::path record, saved;
};

Made make_drawing(const std::string& drawing) {
  Made made;
  // The save comes first and the record after it, so both cover the same drawing. The seed is
  // fixed to make runs repeatable, and the relative directories end up inside the run's own
  // directory.
  made.run = run_script(drawing + "key Ctrl+S\nwait 50ms\nkey Ctrl+F7\n",
                        {"--save-dir", "saves", "--capture-dir", "caps", "--seed", "7"});
  const std::vector<fs::path> records = files_in(made.run.file("caps"), ".txt");
  const std::vector<fs::path> saves = files_in(made.run.file("saves"), ".png");
  if (records.size() == 1) made.record = records[0];
  if (saves.size() == 1) made.saved = saves[0];
  return made;
}

enum class From { saved_file, input_record };

// Runs the binary in the directory the drawing was made in, so a relative output name lands there,
// next to saves and caps. The extra arguments follow the output name.
RunResult timelapse(const Made& made, const std::string& out, const std::vector<std::string>& more = {},
                    From from = From::saved_file) {
  std::vector<std::string> args = {"--timelapse", (from == From::saved_file ? made.saved : made.record).string(), out};
  args.insert(args.end(), more.begin(), more.end());
  return run_binary_in(made.run.dir, args);
}

// Three marks in three colours, so that the film has several distinct stages. The last press, at
// (410, 320), lies inside the first stroke's rectangle, which spans (300, 200) to (420, 330).
// Tests below depend on that stroke ending at (420, 330).
const std::string k_drawing = after_title() + stroke(300, 200, 420, 330) + pick(12) + "key e\nwait idle\n" +
                              stroke(200, 250, 260, 300) + "key f\nwait idle\n" + pick(5) + click(410, 320);

TEST(Timelapse, ends_on_the_saved_picture_held_two_seconds_after_the_drawing_grew) {
  struct Case {
    std::string drawing;
    From from;
    const char* what;
  };
  // One stroke more, then two steps back and one forward: the history ends a net one step back,
  // and the film must end there too, not on the furthest point the drawing reached.
  const std::string undone = k_drawing + stroke(150, 100, 250, 200) + "key Ctrl+Z\nwait idle\nkey Ctrl+Z\nwait idle\n" +
                             "key Ctrl+Y\nwait idle\n";
  for (const Case& c : {
           Case{k_drawing, From::saved_file, "a saved file"},
           Case{undone, From::saved_file, "a saved file, undone and redone"},
           // Saved from a dialog: the file keeps the drawing as it was before it.
           Case{k_drawing + "key Alt+F10\nwait idle\n", From::saved_file, "a file saved from a dialog"},
           // The input record replays without the session unless it undoes.
           Case{k_drawing, From::input_record, "an input record"},
           Case{undone, From::input_record, "an input record, undone and redone"},
       }) {
    const Made made = make_drawing(c.drawing);
    ASSERT_EQ(made.run.status, 0) << made.run.err;
    ASSERT_FALSE(made.record.empty());
    ASSERT_FALSE(made.saved.empty());
    const RunResult r = timelapse(made, "out.gif", {}, c.from);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, "") << "no progress line off a terminal";
    EXPECT_EQ(r.out, "");

    const std::optional<Played> gif = play_gif(made.run.file("out.gif"));
    const std::optional<Screenshot> saved = read_png(made.saved);
    ASSERT_TRUE(gif && saved) << c.what;
    EXPECT_EQ(gif->width, saved->width);
    EXPECT_EQ(gif->height, saved->height);
    // Wrapped in EXPECT_TRUE because EXPECT_EQ would print the contents of both vectors on a
    // failure.
    EXPECT_TRUE(gif->pictures.back() == colors_of(*saved)) << c.what << ": the last frame is the saved picture";
    EXPECT_GE(gif->delays_cs.back(), 200) << c.what;
    // It grew: the first frame shows nothing of the first stroke (whose corner is where it was
    // let go), and pictures come between it and the end.
    ASSERT_GE(gif->pictures.size(), 4u) << c.what;
    // The picture begins one pixel inside the frame, so screen (420, 330) is row 330 - k_area_top
    // - 1 and column 420 - k_area_left - 1. The numbers must follow the end of k_drawing's first
    // stroke.
    const size_t corner = static_cast<size_t>(330 - k_area_top - 1) * gif->width + (420 - k_area_left - 1);
    EXPECT_NE(gif->pictures.front()[corner], gif->pictures.back()[corner]) << c.what;
  }
}

TEST(Timelapse, takes_the_length_asked_for_at_twenty_frames_a_second_at_most) {
  const Made made = make_drawing(k_drawing);
  ASSERT_EQ(made.run.status, 0) << made.run.err;
  struct Case {
    std::vector<std::string> args;
    int length_cs;
  };
  // Covers the default of 20 seconds, both ways of attaching the value, a fraction of a minute
  // (1.5 × 60 s = 9000 cs) and a bare number, which counts as seconds.
  for (const Case& c : {Case{{}, 2000}, Case{{"--length", "5s"}, 500}, Case{{"--length=1.5m"}, 9000},
                        Case{{"--length", "45"}, 4500}}) {
    // Each case needs its own name: all run in one directory, and an existing output file is
    // refused.
    const std::string out = "length-" + std::to_string(c.length_cs) + ".gif";
    const RunResult r = timelapse(made, out, c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::optional<Played> gif = play_gif(made.run.file(out));
    ASSERT_TRUE(gif) << out;
    EXPECT_EQ(gif->total_cs(), c.length_cs) << out;
    // The last frame takes 200 cs and the others at least 5 each. For 5 seconds that allows (500 -
    // 200) / 5 = 60 frames plus the last, 61 in all.
    EXPECT_LE(static_cast<int>(gif->pictures.size()), (c.length_cs - 200) / 5 + 1) << out;
    // Every delay but the last is a whole number of twentieths of a second. Writing the bound as i
    // + 1 < size keeps it from wrapping round when there are no delays.
    for (size_t i = 0; i + 1 < gif->delays_cs.size(); ++i) EXPECT_EQ(gif->delays_cs[i] % 5, 0) << out << " frame " << i;
  }
}

TEST(Timelapse, cuts_idle_stretches_short_so_a_minutes_pause_and_a_few_seconds_give_the_same_film) {
  // The two drawings differ only in the wait between the third and fourth strokes, so any
  // difference between the films comes from the pause.
  auto drawing = [](const char* pause) {
    return after_title() + stroke(200, 150, 260, 200) + stroke(230, 170, 300, 230) + stroke(250, 200, 330, 260) +
           "wait " + pause + "\n" + stroke(350, 250, 470, 340) + stroke(380, 270, 400, 300) +
           stroke(300, 200, 330, 260);
  };
  const Made short_pause = make_drawing(drawing("3s"));
  const Made long_pause = make_drawing(drawing("60s"));
  ASSERT_EQ(short_pause.run.status, 0) << short_pause.run.err;
  ASSERT_EQ(long_pause.run.status, 0) << long_pause.run.err;
  ASSERT_EQ(timelapse(short_pause, "out.gif", {}, From::input_record).status, 0);
  ASSERT_EQ(timelapse(long_pause, "out.gif", {}, From::input_record).status, 0);
  // The same making once more, from the saved file this time, under a new name because out.gif is
  // taken.
  ASSERT_EQ(timelapse(long_pause, "saved.gif").status, 0);
  const std::optional<Played> a = play_gif(short_pause.run.file("out.gif"));
  const std::optional<Played> b = play_gif(long_pause.run.file("out.gif"));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->pictures == b->pictures);
  EXPECT_EQ(a->delays_cs, b->delays_cs);
  // Kept whole, the minute would hold one picture for nearly all of the drawing's 18 seconds.
  ASSERT_GE(b->delays_cs.size(), 2u);
  // The last delay is left out since it includes the two-second hold. The rest of the default 20
  // seconds is 1800 cs, and no single picture may take a quarter of it, 450 cs.
  EXPECT_LT(*std::max_element(b->delays_cs.begin(), b->delays_cs.end() - 1), 1800 / 4);
  const std::optional<Played> saved = play_gif(long_pause.run.file("saved.gif"));
  ASSERT_TRUE(saved && saved->delays_cs.size() >= 2);
  EXPECT_LT(*std::max_element(saved->delays_cs.begin(), saved->delays_cs.end() - 1), 1800 / 4) << "from the file";
}

TEST(Timelapse, refuses_what_it_cannot_make_and_leaves_every_file_as_it_was) {
  const Made made = make_drawing(k_drawing);
  ASSERT_EQ(made.run.status, 0) << made.run.err;
  const fs::path dir = *made.run.dir;
  { std::ofstream(dir / "taken.gif") << "mine"; }
  // A dangling link: a check that follows links would report that nothing is there, and writing
  // would then create the target. Both the refusal and the absence of that target are checked
  // below.
  fs::create_symlink(dir / "nowhere", dir / "link.gif");
  { std::ofstream(dir / "garbage.txt") << "\x01\x02 not a making\n"; }
  { std::ofstream(dir / "title.txt") << "seed 1\nwait 1s\n"; }
  // The saved file, its making's bytes damaged; and a picture of the screen, which no session holds.
  std::string damaged = read_bytes(made.saved);
  const size_t chunk = damaged.find("qoMK");
  ASSERT_NE(chunk, std::string::npos);
  // XOR with a nonzero value is certain to change the byte, whatever it was. The offset lies well
  // past the four letters found above, so the marker itself stays intact.
  damaged[chunk + 30] = static_cast<char>(damaged[chunk + 30] ^ 0x55);
  { std::ofstream(dir / "damaged.png", std::ios::binary) << damaged; }
  fs::copy_file(dir / ".final.png", dir / "screen.png");
  struct Case {
    std::vector<std::string> args;
    int status;
    // Only a part of the message, looked for anywhere in stderr.
    std::string says;
  };
  const std::string making = made.saved.string();
  // In this table status 3 means the output cannot be written, 2 a bad input file or bad
  // arguments, and 4 a script that parses but never gets to a drawing. "2s" has the same form as
  // the accepted "5s", so it is refused for its value. Most rows share out.gif, so one wrongly
  // made film would also upset the rows after it.
  for (const Case& c : {
           Case{{"--timelapse", making, "taken.gif"}, 3, "taken.gif already exists (a time-lapse never replaces a file)"},
           Case{{"--timelapse", making, "link.gif"}, 3, "link.gif already exists"},
           Case{{"--timelapse", making, "missing/out.gif"}, 3, "cannot write the time-lapse missing/out.gif"},
           Case{{"--timelapse", "absent.txt", "out.gif"}, 2, "absent.txt"},
           Case{{"--timelapse", "garbage.txt", "out.gif"}, 2, "garbage.txt:1:"},
           Case{{"--timelapse", "title.txt", "out.gif"}, 4, "never reaches the drawing"},
           Case{{"--timelapse", "damaged.png", "out.gif"}, 2, "no time-lapse of damaged.png: its making is damaged"},
           Case{{"--timelapse", "screen.png", "out.gif"}, 2, "no time-lapse of screen.png: it was not saved by Quorlith"},
           Case{{"--timelapse", making}, 2, "--timelapse needs FILE and OUT.gif"},
           Case{{"--timelapse", making, "out.gif", "--length", "2s"}, 2, "bad value \"2s\" for --length"},
           Case{{"--timelapse", making, "out.gif", "--length", "ten"}, 2, "bad value \"ten\" for --length"},
           Case{{"--length", "20s"}, 2, "--length goes with --timelapse"},
       }) {
    const RunResult r = run_binary_in(made.run.dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.says << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // Saved without its making (Ctrl+Shift+S).
  const RunResult bare = run_script(after_title() + stroke(300, 200, 420, 330) + "key Ctrl+Shift+S\nwait 50ms\n",
                                    {"--save-dir", "saves"});
  ASSERT_EQ(bare.status, 0) << bare.err;
  const std::vector<fs::path> bare_saves = files_in(bare.file("saves"), ".png");
  ASSERT_EQ(bare_saves.size(), 1u);
  // This run has its own directory, so out.gif here is a different file from the one in the table
  // above.
  const RunResult no_making = run_binary_in(bare.dir, {"--timelapse", bare_saves[0].string(), "out.gif"});
  EXPECT_EQ(no_making.status, 2);
  EXPECT_NE(no_making.err.find("it holds no making (saved with Ctrl+Shift+S or --no-making)"), std::string::npos)
      << no_making.err;
  EXPECT_FALSE(fs::exists(bare.file("out.gif")));

  // Checked after all the refusals, so one look covers every case.
  EXPECT_EQ(read_bytes(dir / "taken.gif"), "mine");
  EXPECT_TRUE(fs::is_symlink(dir / "link.gif"));
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_FALSE(fs::exists(dir / "out.gif"));
  // Nothing half-made is left beside them.
  for (const auto& e : fs::directory_iterator(dir)) {
    // Catches leftovers with something after the extension, such as out.gif.tmp; a finished name
    // ends in .gif and does not match.
    EXPECT_EQ(e.path().filename().string().find(".gif."), std::string::npos) << e.path();
  }
}

TEST(Timelapse, ctrl_f8_writes_the_drawing_so_far_into_the_capture_directory_and_reaches_no_program) {
  const std::string before = after_title() + stroke(300, 200, 420, 330) + pick(12) + stroke(200, 250, 260, 300);
  const std::string after = stroke(150, 100, 250, 200) + "wait 100ms\n";
  // The reference run: the same input without the two capture keys and without a capture
  // directory. Equal pixels and equal state show that the keys changed nothing in the program.
  const RunResult plain = run_script(before + after);
  // Ctrl+F5 comes directly before Ctrl+F8 with no drawing in between, so its screenshot shows what
  // the film has to end on. The stroke in after must not appear in it.
  const RunResult r = run_script(before + "key Ctrl+F5\nkey Ctrl+F8\n" + after, {"--capture-dir", "caps"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(plain.screenshot && r.screenshot);
  EXPECT_EQ(plain.screenshot->indices, r.screenshot->indices);
  EXPECT_EQ(dump(*plain.state), dump(*r.state));

  const std::vector<fs::path> shots = files_in(r.file("caps"), ".png"), gifs = files_in(r.file("caps"), ".gif");
  ASSERT_EQ(shots.size(), 1u);
  ASSERT_EQ(gifs.size(), 1u);
  EXPECT_NE(gifs[0].stem().string().find("-timelapse"), std::string::npos) << gifs[0];
  EXPECT_NE(r.out.find(gifs[0].filename().string()), std::string::npos) << "its path on stdout: " << r.out;
  // Only the two captures: the replay's own folder is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(r.file("caps")), fs::directory_iterator()), 2);

  // It ends on the drawing as it stood at the key, not as the run went on.
  const std::optional<Played> gif = play_gif(gifs[0]);
  const std::optional<Screenshot> shot = read_png(shots[0]);
  ASSERT_TRUE(gif && shot);
  // The screenshot shows the whole screen and the film only the drawing area inside its frame, so
  // the frame and all around it are cut away before comparing.
  const Screenshot area = crop(*shot, k_area_left + 1, k_area_top + 1, k_area_right - 1, k_area_bottom - 1);
  EXPECT_TRUE(gif->pictures.back() == colors_of(area));
  EXPECT_EQ(gif->total_cs(), 2000);

  // Where the capture directory cannot be, the key says so and the run ends with status 3.
  const RunResult blocked = run_script(before + "key Ctrl+F8\n", {"--capture-dir", "/dev/null/caps"});
  // /dev/null is not a directory, so nothing can be created beneath it, whatever rights the test
  // runs with.
  EXPECT_EQ(blocked.status, 3);
  EXPECT_NE(blocked.err.find("cannot make the time-lapse in /dev/null/caps: Not a directory"), std::string::npos)
      << blocked.err;
}

TEST(Timelapse, ctrl_f8_in_a_resumed_session_shows_the_sessions_before_it_too) {
  // The first session saves a rectangle; the second opens that file, adds one and presses Ctrl+F8.
  const Made first = make_drawing(after_title() + stroke(300, 200, 420, 330));
  ASSERT_EQ(first.run.status, 0) << first.run.err;
  ASSERT_FALSE(first.saved.empty());
  {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the binary reads it.
    std::ofstream(first.run.file("second.txt")) << after_title() << "wait 500ms\n"
                                                << stroke(150, 100, 250, 200) << "key Ctrl+F8\n";
  }
  // Run in the first session's directory, where second.txt was written. The script and headless
  // options are passed by hand because run_binary_in is given the plain argument list.
  const RunResult second = run_binary_in(first.run.dir, {"--headless", "--script", "second.txt", "--seed", "8",
                                                          "--open", first.saved.string(), "--capture-dir", "caps"});
  ASSERT_EQ(second.status, 0) << second.err;
  const std::vector<fs::path> gifs = files_in(first.run.file("caps"), ".gif");
  ASSERT_EQ(gifs.size(), 1u) << second.err;
  const std::optional<Played> gif = play_gif(gifs[0]);
  ASSERT_TRUE(gif);
  const int w = gif->width;
  // Takes screen coordinates, which must lie inside the drawing area, and reads that pixel of a
  // film picture. Within this test it hides the at that stroke uses to write coordinates.
  auto at = [&](const std::vector<uint32_t>& p, int x, int y) {
    return p[static_cast<size_t>(y - k_area_top - 1) * w + (x - k_area_left - 1)];
  };
  const std::vector<uint32_t>& last = gif->pictures.back();
  // Some frame has the first session's corner and not yet the second's.
  bool first_alone = false;
  for (const std::vector<uint32_t>& p : gif->pictures) {
    // The last picture holds both strokes. A frame that matches it at (420, 330), the first
    // stroke's end, but not at (250, 200), the second's, shows the first alone.
    first_alone = first_alone || (at(p, 420, 330) == at(last, 420, 330) && at(p, 250, 200) != at(last, 250, 200));
  }
  EXPECT_TRUE(first_alone);
  // The check above would also pass for a film that began with the opened file already complete;
  // this one requires the first picture to lack the first session's stroke.
  EXPECT_NE(at(gif->pictures.front(), 420, 330), at(last, 420, 330)) << "it begins before the first stroke";
}

}  // namespace
}  // namespace e2e
