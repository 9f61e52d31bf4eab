// The desktop backend: the window, host input, the speaker and pacing emulated time against
// the host's steady clock.
//
// Pacing: the emulated clock may run ahead of real time by a few milliseconds; then the
// backend presents if a frame is due and waits until real time catches up, or input comes. When
// the host falls behind (a long fill, a suspended process) the lag is forgiven beyond a limit, so
// the program never races to catch up. Speed "max" never sleeps.
//
// A quiet window sleeps: while the program polls for input and nothing it shows or sounds
// changes, the backend sleeps until input comes or something timed is due, then lets the program
// make up the time it slept through, pass by pass, before it takes the input. The program's
// emulated time is charged exactly as if it had polled all along; only the host is spared.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/host/script.h"
#include "platform/machine/machine.h"
#include "platform/present/overlay.h"
#include "platform/present/title_hint.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/ending_signals.h"
#include "platform/sdl/host_pointer.h"
#include "platform/sdl/input.h"
#include "platform/sdl/window.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How far emulated time may lead real time before the backend sleeps: short enough for smooth
// input and sound, long enough not to wake the host a thousand times a second.
constexpr uint64_t k_run_ahead_ns = 4000000;
// Real time that emulated time may lag behind before the difference is forgiven.
constexpr uint64_t k_max_lag_ns = 100000000;
// Host events are fetched at most this often in real time (fetching costs a round trip to the
// window system, far more than a millisecond of emulated work at speed "max").
constexpr uint64_t k_event_interval_ns = 2000000;
// While waiting for a key, wake at least this often when the speaker sounds, to keep feeding it.
constexpr uint32_t k_sounding_wait_ms = 10;
// The longest sleep of a quiet window. Waking, the program makes up the time it slept through
// (eleven thousand idle passes a second of it, about a millisecond), before any input it woke for;
// so this also bounds what that first input waits.
constexpr uint64_t k_quiet_sleep_ns = 250000000;
// How long the title shows a message of the host's services.
constexpr uint64_t k_message_ns = 4000000000ULL;

// Host times are nanoseconds of the steady clock since the backend started; real time is
// host time less the offset that makes it emulated time's counterpart.
struct Pacing {
  SteadyClock::time_point host_start = SteadyClock::now();
  bool started = false;
  int64_t real_offset_ns = 0;      // host time at emulated time 0, plus every forgiven lag
  uint64_t last_present_ns = 0;    // host time of the last presentation
  uint64_t last_events_ns = 0;     // host time events were last fetched
  bool presented_once = false;
  // After a quiet sleep: the emulated time that the program makes up to before input is taken
  // again (the real time it woke at); 0 when it is not making up time.
  uint64_t make_up_to_ns = 0;
};

class DesktopBackend final : public Backend {
 public:
  explicit DesktopBackend(const DesktopOptions& options) : options_(options) {
    window_.grab.allowed = options.grab;
    window_.scaling = options.scaling;
  }
  ~DesktopBackend() override {
    sdl::finish_opening_audio(audio_);
    sdl::close_window(window_);
    sdl::close_audio(audio_);
    SDL_Quit();
  }

  bool open_display(Machine& m) override {
    start_pacing(m);
    // The window first, and the sound device opened beside the program from then on (an opening
    // begun earlier, by a sound in text mode, has ended first: SDL's subsystems start one at a time).
    sdl::finish_opening_audio(audio_);
    if (!sdl::open_window(window_, options_.scale, options_.fullscreen)) return false;
    sdl::open_audio(audio_, m.clock.now_ns);
    present_if_due(m);
    return true;
  }

  void close_display(Machine& m) override {
    sdl::finish_opening_audio(audio_);
    sdl::feed_audio(audio_, m.clock.now_ns);
    sdl::close_window(window_);
  }

  void sync(Machine& m) override {
    start_pacing(m);
    if (sdl::ending_signal() != 0) end_run(m);
    // Making up time after a quiet sleep: input waits until the program has reached the moment
    // it came, and the time it slept through is no lag to forgive.
    const bool making_up = m.clock.now_ns < pacing_.make_up_to_ns;
    uint64_t host = host_ns();
    if (!making_up && (pacing_.make_up_to_ns != 0 || host - pacing_.last_events_ns >= k_event_interval_ns)) {
      pacing_.make_up_to_ns = 0;
      pacing_.last_events_ns = host;
      drain_events(m);
    }
    if (options_.script != nullptr) options_.script->apply_due(m);
    sdl::feed_audio(audio_, m.clock.now_ns);
    update_title_hint(m);
    present_if_due(m);
    if (!paced() || making_up) return;
    uint64_t now = m.clock.now_ns;
    uint64_t real = real_ns();
    if (real > now + k_max_lag_ns) {
      // Forgive the lag: real time is taken to be only k_max_lag_ns ahead.
      pacing_.real_offset_ns += static_cast<int64_t>(real - now - k_max_lag_ns);
      real = now + k_max_lag_ns;
    }
    if (now > real + k_run_ahead_ns) {
      // Input that comes meanwhile is taken at once: the program answers it without first
      // waiting out its lead.
      if (wait_for_host_event(now - real)) take_events(m);
      present_if_due(m);
    } else if (quiet(m)) {
      sleep_while_quiet(m);
    }
  }

  void wait_for_input(Machine& m) override {
    start_pacing(m);
    while (m.console.bytes.empty()) {
      if (sdl::ending_signal() != 0) end_run(m);
      uint64_t real = real_ns();
      if (paced() && real > m.clock.now_ns) m.clock.now_ns = real;
      if (options_.script != nullptr) {
        if (!paced()) jump_to_next_script_event(m);
        options_.script->apply_due(m);
      }
      sdl::feed_audio(audio_, m.clock.now_ns);
      drain_events(m);
      pacing_.last_events_ns = host_ns();
      if (!m.console.bytes.empty()) break;
      update_title_hint(m);
      present_if_due(m);
      wait_for_event(m, wait_timeout_ms(m));
    }
  }

  void show_message(Machine&, const std::string& text) override {
    present::overlay_say(window_.overlay, text, host_ms());
    if (!sdl::window_open(window_)) return;
    SDL_SetWindowTitle(window_.window, ("Quorlith - " + text).c_str());
    title_until_ns_ = host_ns() + k_message_ns;
  }

  void show_host_keys(Machine&) override { present::overlay_toggle_host_keys(window_.overlay, host_ms()); }

  void speaker_changed(Machine& m, double frequency_hz) override {
    sdl::open_audio(audio_, m.clock.now_ns);
    sdl::audio_tone_change(audio_, m.clock.now_ns, frequency_hz);
  }

 private:
  bool paced() const { return options_.speed > 0.0; }

  // Real time starts at the emulated time of the first call, which is near power-on.
  void start_pacing(const Machine& m) {
    if (pacing_.started) return;
    pacing_.started = true;
    pacing_.real_offset_ns = static_cast<int64_t>(host_ns()) - static_cast<int64_t>(m.clock.now_ns);
  }

  uint64_t host_ns() const {
    auto elapsed = SteadyClock::now() - pacing_.host_start;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
  }

  uint64_t host_ms() const { return host_ns() / 1000000; }

  // Real time in emulated terms: what the emulated clock should read now.
  uint64_t real_ns() const {
    int64_t real = static_cast<int64_t>(host_ns()) - pacing_.real_offset_ns;
    return real > 0 ? static_cast<uint64_t>(real) : 0;
  }

  // Waits until a host event is there (left for drain_events to take) or the time has passed;
  // true for an event. With no window there is none to wait for, so time just passes.
  bool wait_for_host_event(uint64_t timeout_ns) {
    if (!sdl::window_open(window_)) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(timeout_ns));
      return false;
    }
    // Rounded up, so that the wait does not end just short of the moment.
    return SDL_WaitEventTimeout(nullptr, static_cast<int>((timeout_ns + 999999) / 1000000)) == 1;
  }

  void take_events(Machine& m) {
    pacing_.last_events_ns = host_ns();
    drain_events(m);
  }

  // Whether nothing the window shows or sounds depends on time passing: the program polls for
  // input with nothing changing (its idle watch), nothing is left to present, to sound or to
  // follow, and the title's hint is behind it.
  bool quiet(const Machine& m) const {
    return title_hint_done_ && m.idle_watch.idle(m) && sdl::window_open(window_) && !sdl::needs_present(window_, m) &&
           !sdl::audio_sounding(audio_) && !sdl::held_pointer_unsettled(window_);
  }

  // Sleeps until input comes or the next timed event is due, then has the program make up the
  // time to the moment it woke (see make_up_to_ns).
  void sleep_while_quiet(Machine& m) {
    bool input = wait_for_host_event(until_next_timed_event_ns(m, k_quiet_sleep_ns));
    uint64_t real = real_ns();
    if (real > m.clock.now_ns) {
      pacing_.make_up_to_ns = real;
    } else if (input) {
      take_events(m);
    }
  }

  // Waits for one host event; with no window there is none to wait for, so just let time pass.
  void wait_for_event(Machine& m, int timeout_ms) {
    if (!sdl::window_open(window_)) {
      SDL_Delay(static_cast<uint32_t>(timeout_ms));
      return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms)) handle(event, m);
    show_grab_message(m);
  }

  // The run is ended from outside (the window closed, an ending signal): once, however many
  // requests come. What the user did before the request is taken first: an ending signal comes
  // past the window system, so its keys may still be on their way (a save asked for just before
  // a quit request must be written), and the quit it sends is queued before any of them.
  void end_run(Machine& m) {
    if (closed_) return;
    take_last_input(m);
    closed_ = true;
    if (options_.closed) options_.closed();
    throw WindowClosed{};
  }

  // Every event the window system has made so far but the quit requests, handled.
  void take_last_input(Machine& m) {
    if (!sdl::window_open(window_)) return;
    sdl::catch_up_with_window_system(window_.window);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type != SDL_QUIT) sdl::handle_event(event, m, window_);
    }
  }

  void handle(const SDL_Event& event, Machine& m) {
    if (event.type == SDL_QUIT) {
      end_run(m);
      return;
    }
    sdl::handle_event(event, m, window_);
  }

  void show_grab_message(Machine& m) {
    if (window_.grab.message.empty()) return;
    std::string text = std::move(window_.grab.message);
    window_.grab.message.clear();
    show_message(m, text);
  }

  void drain_events(Machine& m) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    sdl::follow_program_moves(m, window_);
    sdl::settle_held_pointer(m, window_);
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event)) {
      any = true;
      handle(event, m);
    }
    // What the program does next answers the input: no quiet until it has settled again.
    if (any) m.idle_watch.input_came(m.clock.now_ns);
    show_grab_message(m);
  }

  // Presents when something changed and a display frame has passed since the last time; puts
  // the plain title back and takes the overlay's messages away once they have shown long enough.
  void present_if_due(Machine& m) {
    if (title_until_ns_ != 0 && host_ns() >= title_until_ns_ && sdl::window_open(window_)) {
      SDL_SetWindowTitle(window_.window, "Quorlith");
      title_until_ns_ = 0;
    }
    present::overlay_expire(window_.overlay, host_ms());
    if (!sdl::needs_present(window_, m)) return;
    uint64_t host = host_ns();
    if (pacing_.presented_once && host - pacing_.last_present_ns < window_.frame_interval_ns) return;
    sdl::present(window_, m);
    pacing_.last_present_ns = host;
    pacing_.presented_once = true;
  }

  // The title's hint, until the program reaches its main loop.
  void update_title_hint(const Machine& m) {
    if (title_hint_done_) return;
    present::overlay_show_hint(window_.overlay, present::title_hint_shows(title_hint_, m, host_ms()));
    title_hint_done_ = m.safe_points != 0;
  }

  // At speed "max" there is no real time to wait for: the next scripted event is due at once.
  void jump_to_next_script_event(Machine& m) {
    std::optional<uint64_t> next = options_.script->next_event_ns();
    if (next && *next > m.clock.now_ns) m.clock.now_ns = *next;
  }

  // How long to wait for a host event: until a pending presentation or a scripted event is due,
  // briefly while the speaker sounds, else long (an idle program uses no CPU).
  int wait_timeout_ms(const Machine& m) const {
    uint64_t wait_ns = 1000000000ULL;
    if (sdl::needs_present(window_, m)) {
      uint64_t host = host_ns();
      uint64_t due = pacing_.last_present_ns + window_.frame_interval_ns;
      wait_ns = due > host ? due - host : 0;
    }
    wait_ns = until_next_timed_event_ns(m, wait_ns);
    if (sdl::held_pointer_unsettled(window_) && wait_ns > sdl::k_unsettled_look_ms * 1000000ULL) {
      wait_ns = sdl::k_unsettled_look_ms * 1000000ULL;
    }
    if (sdl::audio_sounding(audio_) && wait_ns > k_sounding_wait_ms * 1000000ULL) {
      wait_ns = k_sounding_wait_ms * 1000000ULL;
    }
    // Round up so that the wait does not end just short of the moment.
    return static_cast<int>((wait_ns + 999999) / 1000000);
  }

  // The time until the next scripted event, the end of the title's message or of one of the
  // overlay's, whichever comes first; at most wait_ns.
  uint64_t until_next_timed_event_ns(const Machine& m, uint64_t wait_ns) const {
    if (options_.script != nullptr) {
      if (std::optional<uint64_t> next = options_.script->next_event_ns()) {
        uint64_t until = *next > m.clock.now_ns ? *next - m.clock.now_ns : 0;
        if (until < wait_ns) wait_ns = until;
      }
    }
    if (title_until_ns_ != 0) {
      uint64_t host = host_ns();
      uint64_t until = title_until_ns_ > host ? title_until_ns_ - host : 0;
      if (until < wait_ns) wait_ns = until;
    }
    if (std::optional<uint64_t> ends = present::overlay_next_expiry_ms(window_.overlay)) {
      uint64_t host = host_ns();
      uint64_t until = *ends * 1000000ULL > host ? *ends * 1000000ULL - host : 0;
      if (until < wait_ns) wait_ns = until;
    }
    return wait_ns;
  }

  DesktopOptions options_;
  sdl::Window window_;
  sdl::Audio audio_;
  Pacing pacing_;
  uint64_t title_until_ns_ = 0;  // host time the title's message ends, 0 for none
  present::TitleHint title_hint_;
  bool title_hint_done_ = false;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_desktop_backend(const DesktopOptions& options) {
  return std::make_unique<DesktopBackend>(options);
}

}  // namespace platform
