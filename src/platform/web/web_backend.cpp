// The browser backend: paces emulated time against the page's clock, paints the canvas, plays
// the speaker through Web Audio, replays a script, and yields to the page whenever the program
// would wait, so the page stays responsive and sleeps while the program idles.
//
// Sections: pacing and waiting; presentation; sound; the scripted run; the host's files.
#include "platform/web/web_backend.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/graphics/present.h"
#include "platform/host/script.h"
#include "platform/host/state_file.h"
#include "platform/machine/machine.h"
#include "platform/present/cursor.h"
#include "platform/present/title_hint.h"
#include "platform/web/page.h"

namespace platform {

namespace {

WebBackend* g_backend = nullptr;

// How far emulated time may lead the page's clock before the backend sleeps: each sleep unwinds
// and rewinds the program's whole stack, so the page is woken only about 30 times a second while
// the program polls (an input event wakes it at once, so input is not delayed by it).
constexpr double k_run_ahead_ns = 30e6;
// Lag behind the page's clock beyond this is forgiven, so the program never races to catch up.
constexpr double k_max_lag_ns = 100e6;
// However busy the program is (a long fill, speed "max"), the page gets its turn this often.
constexpr double k_yield_interval_ms = 16.0;
// The page paints at most this often (its display's frames).
constexpr double k_frame_interval_ms = 1000.0 / 60.0;
// While the speaker sounds a waiting program still wakes this often to keep feeding it.
constexpr double k_sounding_wait_ms = 10.0;
constexpr double k_idle_wait_ms = 1000.0;

// Sound: handed to the page in chunks of about 20 ms, kept 60 ms ahead of the audio clock when
// a tone starts, and dropped rather than queued beyond half a second (speed "max").
constexpr size_t k_audio_chunk = present::k_sample_rate / 50;
constexpr double k_latency_samples = present::k_sample_rate * 60.0 / 1000.0;
constexpr double k_low_water_samples = present::k_sample_rate * 20.0 / 1000.0;
constexpr double k_max_queued_samples = present::k_sample_rate / 2.0;

// A palette value with its red and blue channels exchanged: the presentation code writes
// 0xAARRGGBB words, and a word 0xAABBGGRR is the RGBA byte order a canvas takes.
uint32_t swap_red_blue(uint32_t v) { return (v & 0x00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu); }

}  // namespace

WebBackend* current_web_backend() { return g_backend; }

void web_text_out(std::string_view text) { qw_text(text.data(), text.size()); }
void web_program_ended(int status) { qw_ended(status); }
void web_autosave_written() { qw_autosave_written(); }
void web_autosave_due(double ms) { qw_autosave_due(ms); }
void web_refuse_start(const std::string& message) {
  std::fprintf(stderr, "quorlith: %s\n", message.c_str());
  qw_message(message.c_str());
  qw_ended(2);
}

WebBackend::WebBackend(const WebOptions& options)
    : options_(options), running_max_(options.speed <= 0.0) {
  frame_.assign(static_cast<size_t>(k_screen_width) * k_screen_height, 0xFF000000u);
  g_backend = this;
}

WebBackend::~WebBackend() {
  if (g_backend == this) g_backend = nullptr;
}

// ---- pacing and waiting -----------------------------------------------------------------------

void WebBackend::start_pacing(const Machine& m) {
  if (pacing_started_) return;
  pacing_started_ = true;
  real_offset_ms_ = qw_now_ms() - static_cast<double>(m.clock.now_ns) / 1e6;
  last_yield_ms_ = qw_now_ms();
}

double WebBackend::real_ns() const { return std::max(0.0, (qw_now_ms() - real_offset_ms_) * 1e6); }

void WebBackend::sync(Machine& m) {
  start_pacing(m);
  play_script(m);
  feed_audio(m, false);
  update_title_hint(m);
  present_if_due(m);
  if (paced()) {
    const double now = static_cast<double>(m.clock.now_ns);
    double real = real_ns();
    if (real > now + k_max_lag_ns) {
      real_offset_ms_ += (real - now - k_max_lag_ns) / 1e6;
      real = now + k_max_lag_ns;
    }
    if (now > real + k_run_ahead_ns) {
      feed_audio(m, true);
      qw_sleep((now - real) / 1e6, 1);
      last_yield_ms_ = qw_now_ms();
      present_if_due(m);
      return;
    }
  }
  if (qw_now_ms() - last_yield_ms_ >= k_yield_interval_ms) {
    qw_sleep(0, 0);
    last_yield_ms_ = qw_now_ms();
  }
}

void WebBackend::wait_for_input(Machine& m) {
  start_pacing(m);
  while (m.console.bytes.empty()) {
    if (paced()) {
      const double real = real_ns();
      if (real > static_cast<double>(m.clock.now_ns)) m.clock.now_ns = static_cast<uint64_t>(real);
    } else if (options_.script != nullptr && !capture_) {
      // At speed "max" there is no real time to wait for: the next scripted event is due at once
      // (after the last one, the script's end).
      std::optional<uint64_t> next = options_.script->next_event_ns();
      uint64_t to = next ? *next : options_.script->end_ns();
      if (to > m.clock.now_ns) m.clock.now_ns = to;
    }
    play_script(m);
    feed_audio(m, true);
    if (!m.console.bytes.empty()) break;
    update_title_hint(m);
    present_if_due(m);
    qw_sleep(wait_timeout_ms(m), 1);
    last_yield_ms_ = qw_now_ms();
  }
}

// Until a pending presentation or a scripted event is due, briefly while the speaker sounds,
// else long: an input event ends the wait anyway.
double WebBackend::wait_timeout_ms(const Machine& m) const {
  if (!paced()) return 0.0;
  double wait = k_idle_wait_ms;
  if (needs_present(m)) {
    wait = std::max(0.0, last_present_ms_ + k_frame_interval_ms - qw_now_ms());
  }
  if (options_.script != nullptr && !capture_) {
    if (std::optional<uint64_t> next = options_.script->next_event_ns()) {
      double until = *next > m.clock.now_ns ? static_cast<double>(*next - m.clock.now_ns) / 1e6 : 0.0;
      wait = std::min(wait, until);
    }
  }
  if (std::optional<uint64_t> ends = present::overlay_next_expiry_ms(overlay_)) {
    wait = std::min(wait, std::max(0.0, static_cast<double>(*ends) - qw_now_ms()));
  }
  if (audio_started_ && (!wave_.pending.empty() || wave_.frequency_hz > 0.0)) wait = std::min(wait, k_sounding_wait_ms);
  return wait;
}

// ---- presentation -----------------------------------------------------------------------------

bool WebBackend::open_display(Machine& m) {
  start_pacing(m);
  display_open_ = true;
  presented_.reset();
  qw_show_display(1);
  present_if_due(m);
  return true;
}

void WebBackend::close_display(Machine& m) {
  feed_audio(m, true);
  display_open_ = false;
  qw_show_display(0);
}

namespace {
uint64_t page_ms() { return static_cast<uint64_t>(std::max(0.0, qw_now_ms())); }
}  // namespace

void WebBackend::update_title_hint(const Machine& m) {
  if (title_hint_done_) return;
  present::overlay_show_hint(overlay_, present::title_hint_shows(title_hint_, m, page_ms()));
  title_hint_done_ = m.safe_points != 0;
}

bool WebBackend::needs_present(const Machine& m) const {
  return display_open_ && (presented_ != view_of(m) || overlay_presented_ != overlay_.generation);
}

void WebBackend::present_if_due(Machine& m) {
  present::overlay_expire(overlay_, page_ms());
  if (!needs_present(m)) return;
  if (qw_now_ms() - last_present_ms_ < k_frame_interval_ms) return;
  present(m);
}

void paint_frame(const Machine& m, const present::Overlay& overlay, std::vector<uint32_t>& frame) {
  const PresentedView view = view_of(m);
  std::array<uint32_t, 16> palette;
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = swap_red_blue(m.graphics.palette[i]);
  frame.resize(static_cast<size_t>(k_screen_width) * k_screen_height);
  convert_frame(m.graphics.fb, palette, frame);
  present::draw_overlay(overlay, frame);
  if (view.cursor_shown) present::draw_cursor(frame, view.cursor_x, view.cursor_y);
  qw_present(reinterpret_cast<const uint8_t*>(frame.data()));
}

void WebBackend::present(Machine& m) {
  const double start = qw_now_ms();
  paint_frame(m, overlay_, frame_);
  presented_ = view_of(m);
  overlay_presented_ = overlay_.generation;
  const double end = qw_now_ms();
  last_present_ms_ = end;
  ++costs_.frames;
  costs_.total_ms += end - start;
  costs_.max_ms = std::max(costs_.max_ms, end - start);
}

// ---- sound ------------------------------------------------------------------------------------

void WebBackend::speaker_changed(Machine& m, double frequency_hz) {
  if (audio_started_) present::tone_change(wave_, m.clock.now_ns, frequency_hz);
}

// The same wave as the window's: rendered for emulated time as it passes and queued on the
// page's audio clock, ahead by a little when a tone starts so that it plays without gaps.
void WebBackend::feed_audio(Machine& m, bool flush) {
  if (!audio_started_) {
    if (qw_audio_ready() == 0) return;
    present::start_wave(wave_, m.clock.now_ns);
    audio_started_ = true;
  }
  if (!present::render_until(wave_, m.clock.now_ns, samples_)) chunk_silent_ = false;
  if (samples_.empty() || (!flush && samples_.size() < k_audio_chunk)) return;
  const double queued = qw_audio_queued();
  const bool silent = chunk_silent_;
  chunk_silent_ = true;
  // Silence after the last sound needs no samples: the page plays silence when it has none.
  if ((silent && queued <= 0.0) || queued + static_cast<double>(samples_.size()) > k_max_queued_samples) {
    samples_.clear();
    return;
  }
  size_t lead = 0;
  if (queued < k_low_water_samples && !silent) lead = static_cast<size_t>(k_latency_samples - queued);
  qw_audio_play(samples_.data(), samples_.size(), lead);
  samples_.clear();
}

// ---- the scripted run -------------------------------------------------------------------------

void WebBackend::play_script(Machine& m) {
  if (options_.script == nullptr || capture_) return;
  options_.script->apply_due(m);
  if (options_.script->exhausted() && m.clock.now_ns >= options_.script->end_ns()) end_of_script(m);
}

// Where the headless run switches the machine off, the page keeps what it would have written
// and hands the PC to the user, at the PC's own speed from now on.
void WebBackend::end_of_script(Machine& m) {
  const auto& pixels = m.graphics.fb.pixels;
  capture_ = ScriptCapture{std::vector<uint8_t>(pixels.begin(), pixels.end()), state_json(m)};
  running_max_ = false;
  pacing_started_ = false;
  start_pacing(m);
  qw_script_done();
}

// ---- the host's files -------------------------------------------------------------------------

void WebBackend::show_message(Machine&, const std::string& text) {
  // A save the page takes to the browser's save dialog is told once the user has answered there,
  // by the page, naming the file as the user did.
  const bool told_by_page = offer_files(options_.save_dir, text);
  offer_files(options_.capture_dir, text);
  if (!told_by_page) say(text);
}

void WebBackend::say(const std::string& text) {
  present::overlay_say(overlay_, text, page_ms());
  qw_message(text.c_str());
}

void WebBackend::show_host_keys(Machine&) { present::overlay_toggle_host_keys(overlay_, page_ms()); }

// Saves and captures land in folders of the page's file system, each announced by a message;
// the user gets the finished ones (a recording still being written is a hidden temporary file)
// as downloads, or a save through the browser's save dialog. True when the page tells the message.
bool WebBackend::offer_files(const std::string& dir, const std::string& message) {
  std::error_code ec;
  bool told = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || !entry.is_regular_file(ec)) continue;
    if (qw_download(entry.path().c_str(), name.c_str(), message.c_str()) != 0) told = true;
  }
  return told;
}

}  // namespace platform
