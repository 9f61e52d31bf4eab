// The making of a picture as a time-lapse: an animated GIF of the drawing area's inside, of a
// chosen length, its frames spread evenly over the making's active time (stretches where the
// drawing area shows nothing new are cut short), ending on the picture a save keeps, held for two
// seconds.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/state.h"

namespace platform {

struct Machine;
class OutputFile;
class ScriptPlayer;

struct TimelapseLength {
  uint64_t total_ns = 20'000'000'000;  // the whole GIF, the hold included
  uint64_t hold_ns = 2'000'000'000;    // the final picture, at the end
  int frames_per_second = 20;          // while the drawing grows
};

// The shortest and longest time-lapse --length takes.
inline constexpr uint64_t k_shortest_timelapse_ns = 3'000'000'000;
inline constexpr uint64_t k_longest_timelapse_ns = 600'000'000'000;

// A picture of the drawing area's inside: palette indices, rows of its width, and the colours
// they show (0x00RRGGBB).
struct AreaPicture {
  std::vector<uint8_t> pixels;
  std::array<uint32_t, 16> colors{};
};

// Watches a replay: at most every sample interval of emulated time it looks at the drawing area,
// and keeps pictures (compressed) evenly spaced in the making's active time, between one and two
// times as many as the GIF shows, however long the making is.
class TimelapseFrames {
 public:
  // The inside of the drawing area: x1..x2 by y1..y2, inclusive.
  TimelapseFrames(int x1, int y1, int x2, int y2, TimelapseLength length);

  // Emulated time has moved on to t_ns, once the program's main loop has begun.
  void observe(const GraphicsState& g, uint64_t t_ns);
  // Writes the GIF into `out` and commits it, ending on the final picture (the indices of the
  // whole screen and its VGA palette). False with the reason.
  bool write(OutputFile& out, const std::vector<uint8_t>& final_screen, const std::array<uint32_t, 16>& palette,
             std::string& error) const;

  // The making's active time so far, and the pictures kept.
  uint64_t active_ns() const { return active_ns_; }
  size_t kept() const { return kept_.size(); }
  int width() const { return x2_ - x1_ + 1; }
  int height() const { return y2_ - y1_ + 1; }

  // The drawing area's inside of a whole screen.
  AreaPicture crop(const uint8_t* screen, const std::array<uint32_t, 16>& palette) const;
  void crop_into(const uint8_t* screen, const std::array<uint32_t, 16>& palette, AreaPicture& p) const;

 private:
  struct Kept {
    uint64_t active_ns = 0;
    std::vector<uint8_t> packed;  // zlib
    std::array<uint32_t, 16> colors{};
  };
  void keep(const AreaPicture& p);
  AreaPicture unpack(const Kept& k) const;
  int drawing_frames() const;

  int x1_, y1_, x2_, y2_;
  TimelapseLength length_;
  uint64_t next_look_ns_ = 0;
  bool looked_ = false;
  uint64_t frame_generation_ = 0, palette_generation_ = 0;
  AreaPicture last_;             // the drawing area at the last look
  AreaPicture looking_;          // the look being taken
  uint64_t last_change_ns_ = 0;  // when the drawing area last showed something new
  uint64_t active_ns_ = 0;
  uint64_t spacing_ns_;          // of the pictures kept, in active time
  std::vector<Kept> kept_;
};

// What a time-lapse replays and how: the script of the making (the input record's form) on a
// machine that `configure` sets up as the making's run had it, the program itself (`program`,
// which the replay switches off at the script's end), and a line of progress for a terminal.
struct TimelapseRun {
  ScriptPlayer* script = nullptr;
  std::function<void(Machine&)> configure;
  std::function<int()> program;
  // The making undoes or redoes: the replay keeps the session's history.
  bool undoes = false;
  TimelapseLength length;
  // Called now and then with the share of the making replayed so far (0 to 1).
  std::function<void(double)> progress;
};

enum class TimelapseOutcome { written, making_refused, not_written };

struct Making;
class MakingRecorder;
struct OpenedFile;
class Session;
struct ReplaySettings;
struct Snapshot;

// A saved file's bytes, its session and its making; false with the reason when it has none to
// replay (not saved by Quorlith, saved without it, a damaged one).
bool making_of_png(const std::vector<uint8_t>& bytes, OpenedFile& file, std::string& reason);

// The same of a saved file's making, ending on the file's own picture (`saved`, its session). A
// making of one run that opened nothing is replayed as a script is (the session kept only where
// it undoes: fast); any other goes through the replay of makings (every run of it, the files its
// runs opened, undo and redo).
TimelapseOutcome render_making_timelapse(Making making, const ReplaySettings& settings, TimelapseLength length,
                                         const std::function<void(double)>& progress, const Snapshot& saved,
                                         const std::string& out_path, std::string& error);

// What Ctrl+F8 replays (Captures::timelapse_source): the file a save would write now, with the
// making of every run that led to the drawing; false while there is nothing to save (the title).
bool file_a_save_would_write(Session& session, const MakingRecorder& making, Machine& m, std::vector<uint8_t>& png);

// Whether a script presses the keys of undo or redo (a making that does needs the session's
// history replayed with it).
bool script_undoes(const std::string& path);

// Replays the making headless and writes its time-lapse into out_path (a new file); anything but
// written comes with the reason.
TimelapseOutcome render_timelapse(const TimelapseRun& run, const std::string& out_path, std::string& error);

}  // namespace platform
