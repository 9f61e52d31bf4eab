// The captures, the host's services around the session's: a screenshot (Ctrl+F5), the speaker as
// a WAV file (Ctrl+F6), the screen as an animated GIF (Ctrl+Alt+F5, --video), and the input since
// power-on as a script (Ctrl+F7). All into the capture directory under names that never replace
// a file, announced in the window's title and by their full path on stdout; the program never
// sees any of it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/input_record.h"
#include "platform/capture/timelapse_job.h"
#include "platform/capture/video_gif.h"
#include "platform/host/audio_out.h"
#include "platform/machine/host.h"

namespace platform {

struct CaptureOptions {
  std::string dir = ".";     // --capture-dir
  std::string video_path;    // --video: the whole run as a GIF at this path
  std::vector<std::string> replay_notes;  // what the input record's script says about replaying it
  std::vector<std::string> replay_args;   // the same as options of --timelapse (Ctrl+F8)
};

class Captures final : public HostServices {
 public:
  // Listens to m's input from now on (power-on) and passes the session's services on to `inner`.
  Captures(Machine& m, HostServices& inner, CaptureOptions options);
  ~Captures() override;
  Captures(const Captures&) = delete;
  Captures& operator=(const Captures&) = delete;

  void safe_point(Machine& m) override;
  void host_key(Machine& m, HostKey key) override;
  void open_file(Machine& m, const std::string& path) override;
  void input_wait(Machine& m, InputRead read) override;
  void phase_changed(Machine& m, Phase from) override;
  void ending(Machine& m) override;
  void time_passed(Machine& m) override;
  void tone_changed(Machine& m, const ToneChange& change) override;

  // The run is over: recordings still running are written (and --video).
  void finish(Machine& m);

  // Captures that could not be written, each reported when it happened.
  int failures() const { return failures_; }
  const InputRecord& input_record() const { return record_; }
  // Ctrl+F8's making: the file a save would write now (picture, session and making), into `png`;
  // false when there is none (then the input record is replayed).
  void timelapse_source(std::function<bool(Machine&, std::vector<uint8_t>& png)> source) {
    timelapse_source_ = std::move(source);
  }
  // An open asked for before the program runs (--open, a resumed autosave), for the making.
  void note_open() { record_.heard_open(); }

 private:
  struct Sound {
    std::unique_ptr<AudioRecorder> recorder;  // while recording; hears times from the start
    std::string stem, temp;
    uint64_t start_ns = 0;
  };
  struct Video {
    GifRecorder gif;
    std::string stem, temp;
  };

  void screenshot(Machine& m);
  void toggle_sound(Machine& m);
  void toggle_video(Machine& m);
  void write_input_record(Machine& m);
  void start_timelapse(Machine& m);
  // Puts the time-lapses whose replay has ended in place (waiting for them when `wait`).
  void collect_timelapses(Machine& m, bool wait);
  void stop_sound(Machine& m);
  void stop_video(Machine& m);
  // A finished temporary file goes in place; the title says where, or why not.
  void place(Machine& m, const std::string& temp, const std::string& stem, const std::string& extension,
             const std::string& what);
  std::optional<std::string> start_file(Machine& m, const std::string& stem, const std::string& extension,
                                        const std::string& what);
  void refuse(Machine& m, const std::string& text);

  Machine& machine_;
  HostServices& inner_;
  CaptureOptions options_;
  InputRecord record_;
  Sound sound_;
  Video video_;
  struct Timelapse {
    TimelapseJob job;
    std::string stem;
  };
  std::vector<std::unique_ptr<Timelapse>> timelapses_;
  std::function<bool(Machine&, std::vector<uint8_t>&)> timelapse_source_;
  uint64_t next_timelapse_look_ns_ = 0;
  std::unique_ptr<GifRecorder> scripted_video_;  // --video
  std::string scripted_video_temp_;
  int failures_ = 0;
};

}  // namespace platform
