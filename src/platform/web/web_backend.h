// The browser backend: the page's canvas, its input, the speaker through Web Audio, and pacing
// emulated time against the page's clock, yielding to the page whenever the program would wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/presented_view.h"
#include "platform/machine/backend.h"
#include "platform/present/overlay.h"
#include "platform/present/square_wave.h"
#include "platform/present/title_hint.h"

namespace platform {

class ScriptPlayer;

struct WebOptions {
  double speed = 1.0;                // cost divisor; 0 means "max": never wait for the page's clock
  ScriptPlayer* script = nullptr;    // ?script=, or none
  // Where the session saves and the captures go; each file finished there is offered as a
  // download (and then removed).
  std::string save_dir = "/saves";
  std::string capture_dir = "/captures";
};

// What the scripted run left at its end: the screen as palette indices and the state file's JSON,
// for the page's tests to compare with the headless run of the same script.
struct ScriptCapture {
  std::vector<uint8_t> screen;
  std::string state;
};

struct FrameCosts {
  uint64_t frames = 0;
  double total_ms = 0.0, max_ms = 0.0;  // of the page's main thread, per presented frame
};

class WebBackend final : public Backend {
 public:
  explicit WebBackend(const WebOptions& options);
  ~WebBackend() override;

  bool open_display(Machine& m) override;
  void close_display(Machine& m) override;
  void sync(Machine& m) override;
  void wait_for_input(Machine& m) override;
  void speaker_changed(Machine& m, double frequency_hz) override;
  void show_message(Machine& m, const std::string& text) override;
  void show_host_keys(Machine& m) override;

  // The page's own mouse and keys reach the PC unless a script is playing: it drives the PC
  // until its end, so that it replays exactly.
  bool takes_page_input() const { return options_.script == nullptr || capture_.has_value(); }
  // The page was resized or went fullscreen: paint afresh.
  void repaint() { presented_.reset(); }
  // A message over the picture and in the page's status line (the page's own, or the host's).
  void say(const std::string& text);

  const std::optional<ScriptCapture>& script_capture() const { return capture_; }
  const FrameCosts& frame_costs() const { return costs_; }

 private:
  // Speed "max" runs unpaced; with a script only until the script's end.
  bool paced() const { return !running_max_; }
  void start_pacing(const Machine& m);
  double real_ns() const;
  void update_title_hint(const Machine& m);
  bool needs_present(const Machine& m) const;
  void present_if_due(Machine& m);
  void present(Machine& m);
  void feed_audio(Machine& m, bool flush);
  void play_script(Machine& m);
  void end_of_script(Machine& m);
  bool offer_files(const std::string& dir, const std::string& message);
  double wait_timeout_ms(const Machine& m) const;

  WebOptions options_;
  bool running_max_ = false;
  bool display_open_ = false;
  bool pacing_started_ = false;
  double real_offset_ms_ = 0.0;      // the page's clock at emulated time 0, plus forgiven lags
  double last_present_ms_ = -1e9;
  double last_yield_ms_ = 0.0;
  std::optional<PresentedView> presented_;
  present::Overlay overlay_{.hint_mentions_taps = true};  // over each painted frame, page's clock
  uint64_t overlay_presented_ = 0;    // the overlay's generation that the canvas shows
  present::TitleHint title_hint_;
  bool title_hint_done_ = false;
  std::vector<uint32_t> frame_;      // RGBA bytes, 640x480
  FrameCosts costs_;
  bool audio_started_ = false;
  present::SquareWave wave_;
  std::vector<int16_t> samples_;     // rendered, not yet handed to the page
  bool chunk_silent_ = true;         // every sample in samples_ is silence
  std::optional<ScriptCapture> capture_;
};

// Paints the machine's screen into the page's canvas as the page shows it: its palette's colours,
// the overlay over them and the cursor, through `frame` (640x480 RGBA words).
void paint_frame(const Machine& m, const present::Overlay& overlay, std::vector<uint32_t>& frame);

// The one backend of the page, for the calls the page makes into the program (exports.cpp).
WebBackend* current_web_backend();

// For the launcher: what the program writes on the text console goes onto the page; the page
// learns that the program has ended (with its status), or shows why it could not start.
void web_text_out(std::string_view text);
void web_program_ended(int status);
void web_refuse_start(const std::string& message);
// The autosave wrote a file: the page keeps its folder in the browser's storage.
void web_autosave_written();
// The autosave has a write waiting, due in `ms`: the page asks for it when it is next idle.
void web_autosave_due(double ms);

}  // namespace platform
