// The page's replay mode (replay_page.h): each frame the page's clock drives the player (the
// window's keys, speeds and bar, ../present/replay_player.h), the replay is moved to its target
// and its screen painted with the bar over it; between frames the page has its turn, and the keys
// it hands over (web_replay_key) wait in a queue for the next frame. Nothing here writes: the
// replay keeps no session, and the page keeps no autosave in this mode.
#include "platform/web/replay_page.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/capture/timelapse.h"
#include "platform/host/input_file.h"
#include "platform/host/message_text.h"
#include "platform/host/state_file.h"
#include "platform/machine/machine.h"
#include "platform/present/overlay.h"
#include "platform/present/replay_player.h"
#include "platform/session/replay.h"
#include "platform/session/session_file.h"
#include "platform/web/browser_keys.h"
#include "platform/web/page.h"
#include "platform/web/web_backend.h"

namespace platform::web {

namespace {

constexpr double k_frame_ms = 1000.0 / 60.0;
// Beyond what has been played (where no moment is kept yet) a frame plays at most this much of
// the making, about 70 ms of the page's thread here: End on an hour's making plays there over
// many frames, the page answering and the bar moving meanwhile, rather than holding the page for
// half a minute.
constexpr uint64_t k_new_ground_ns = uint64_t{10} * 1000000000;
// Paused or at the end nothing moves: the page sleeps until a key, or this long.
constexpr double k_still_ms = 1000.0;

// The replay mode's state, for the calls the page makes (the page runs only while the loop below
// sleeps, and the replay's program stands still then).
struct ReplayPage {
  Replay* replay = nullptr;
  present::ReplayPlayer player;
  std::deque<present::ReplayKey> keys;
  bool fullscreen_asked = false;
  std::array<char, 128> text{};  // a key's KeyboardEvent.key, its code 64 bytes further
  std::string state;
};
ReplayPage g_page;

// The file's making, or the reason there is none (for the page to show).
bool read_making(const std::string& path, Making& making, std::string& reason) {
  std::vector<uint8_t> bytes;
  OpenedFile file;
  const std::string name = std::filesystem::path(path).filename().string();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    // The page keeps the file to watch until the replay is left.
    reason = "nothing to replay: " + escaped(name) +
             " is not in the browser's storage (open it and choose Watch how it was drawn)";
    return false;
  }
  if (!read_file(path, bytes, reason) || !making_of_png(bytes, file, reason)) {
    reason = "cannot replay " + escaped(name) + ": " + reason;
    return false;
  }
  making = std::move(*file.making);
  return true;
}

void take_keys(present::ReplayPlayer& player) {
  while (!g_page.keys.empty()) {
    player.key(g_page.keys.front());
    g_page.keys.pop_front();
  }
  if (g_page.fullscreen_asked) {
    g_page.fullscreen_asked = false;
    qw_toggle_fullscreen();
  }
}

}  // namespace

int play_replay_page(const std::string& path, std::function<int()> program, const std::string& font_directory) {
  Making making;
  std::string reason;
  if (!read_making(path, making, reason)) {
    web_refuse_start(reason);
    return 2;
  }
  Replay replay(std::move(making), {std::move(program), font_directory});
  present::ReplayPlayer& player = g_page.player;
  player.length_ns = replay.length_ns();
  g_page.replay = &replay;
  present::Overlay overlay;
  std::vector<uint32_t> frame;
  qw_show_display(1);
  double last_ms = qw_now_ms();
  uint64_t shown = UINT64_MAX;
  uint64_t played_ns = 0;  // the furthest the replay has stood
  uint64_t painted_generation = 0;
  bool painted = false;
  while (!player.left) {
    take_keys(player);
    const double now_ms = qw_now_ms();
    player.advance((now_ms - last_ms) * 1e6);
    last_ms = now_ms;
    bool moved = false;
    if (player.target() != shown) {
      const uint64_t to = std::min(player.target(), played_ns + k_new_ground_ns);
      replay.seek(to);
      // As far as asked, even where a run's program stopped short of it (the replay stands there).
      played_ns = std::max(played_ns, to);
      // Short of the target, the next frame plays on.
      shown = to == player.target() ? to : UINT64_MAX;
      moved = true;
    }
    present::overlay_show_bar(overlay, player.bar(replay.position_ns()));
    if (moved || !painted || overlay.generation != painted_generation) {
      paint_frame(replay.machine(), overlay, frame);
      painted = true;
      painted_generation = overlay.generation;
    }
    // A seek takes its time: the page's clock goes on from after it.
    last_ms = std::max(last_ms, qw_now_ms() - k_frame_ms);
    const bool catching_up = shown == UINT64_MAX;
    qw_sleep(player.paused && !catching_up ? k_still_ms : catching_up ? 0.0 : k_frame_ms, 1);
  }
  if (std::optional<std::string> failure = replay.failure()) {
    std::fprintf(stderr, "quorlith: the replay of %s stopped: %s\n", escaped(path).c_str(), failure->c_str());
  }
  g_page.replay = nullptr;
  qw_replay_left();
  return 0;
}

}  // namespace platform::web

// ---- the page's calls -------------------------------------------------------------------------

extern "C" {

// The key (its KeyboardEvent.key at web_replay_text(), its code 64 bytes further; modifier bits
// 1 Shift, 2 Ctrl, 4 Alt, 8 AltGr) as one of the replay's keys, for the next frame.
EMSCRIPTEN_KEEPALIVE char* web_replay_text() { return platform::web::g_page.text.data(); }

EMSCRIPTEN_KEEPALIVE void web_replay_key(int modifiers, int repeat) {
  using namespace platform::web;
  g_page.text[63] = '\0';
  g_page.text[127] = '\0';
  BrowserKey k;
  k.key = g_page.text.data();
  k.code = g_page.text.data() + 64;
  k.shift = (modifiers & 1) != 0;
  k.ctrl = (modifiers & 2) != 0;
  k.alt = (modifiers & 4) != 0;
  k.altgraph = (modifiers & 8) != 0;
  k.repeat = repeat != 0;
  if (hotkey_for(k) == PageHotkey::toggle_fullscreen) {
    if (!k.repeat) g_page.fullscreen_asked = true;
  } else if (std::optional<platform::present::ReplayKey> r = replay_key_for(k)) {
    g_page.keys.push_back(*r);
  }
}

// The page's button "Back to the drawing", as Esc.
EMSCRIPTEN_KEEPALIVE void web_replay_leave() { platform::web::g_page.keys.push_back(platform::present::ReplayKey::leave); }

// Where the replay stands, for the page's tests: 0 its position and 1 its length in seconds, 2 the
// speed, 3 whether it is paused, 4 the target the player asks for, in seconds; -1 before it runs.
EMSCRIPTEN_KEEPALIVE double web_replay_stat(int which) {
  using namespace platform::web;
  if (g_page.replay == nullptr) return -1.0;
  const platform::present::ReplayPlayer& p = g_page.player;
  switch (which) {
    case 0: return static_cast<double>(g_page.replay->position_ns()) / 1e9;
    case 1: return static_cast<double>(p.length_ns) / 1e9;
    case 2: return platform::present::k_replay_speeds[p.speed];
    case 3: return p.paused ? 1.0 : 0.0;
    default: return static_cast<double>(p.target()) / 1e9;
  }
}

// The replay's screen (640x480 palette indices) and its state file's JSON where it stands.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_replay_screen() {
  using namespace platform::web;
  return g_page.replay != nullptr ? g_page.replay->machine().graphics.fb.pixels.data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* web_replay_state() {
  using namespace platform::web;
  if (g_page.replay == nullptr) return nullptr;
  g_page.state = platform::state_json(g_page.replay->machine());
  return g_page.state.c_str();
}

// Whether the file at `path` (an opened drawing) holds a making the page can play.
EMSCRIPTEN_KEEPALIVE int web_replay_check(const char* path) {
  platform::Making making;
  std::string reason;
  return platform::web::read_making(path, making, reason) ? 1 : 0;
}

}  // extern "C"
