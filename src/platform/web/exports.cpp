// The calls the page makes into the program: its input events, its buttons, and the read-back
// of the screen and the state that the page's tests use. They run while the program is
// suspended in the backend (the page only runs then), where the window's backend would fetch
// its events.
#include <emscripten.h>

#include <array>
#include <string>

#include "platform/host/state_file.h"
#include "platform/machine/machine.h"
#include "platform/web/input.h"
#include "platform/web/web_backend.h"

namespace {

using platform::Machine;
using platform::WebBackend;

// Room for the strings the page hands over: a key event's two, or a file's path.
std::array<char, 512> g_text{};
std::string g_state;

// The machine and its backend while the program runs; none before or after.
Machine* running() {
  return platform::current_web_backend() != nullptr ? &platform::machine() : nullptr;
}

bool takes_input() {
  WebBackend* b = platform::current_web_backend();
  return b != nullptr && b->takes_page_input();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* web_text() { return g_text.data(); }

// The key's KeyboardEvent.key at web_text(), its code 64 bytes further; modifier bits 1 Shift,
// 2 Ctrl, 4 Alt, 8 AltGr.
EMSCRIPTEN_KEEPALIVE void web_key(int modifiers, int repeat) {
  if (!takes_input()) return;
  g_text[63] = '\0';
  g_text[127] = '\0';
  platform::web::BrowserKey k;
  k.key = g_text.data();
  k.code = g_text.data() + 64;
  k.shift = (modifiers & 1) != 0;
  k.ctrl = (modifiers & 2) != 0;
  k.alt = (modifiers & 4) != 0;
  k.altgraph = (modifiers & 8) != 0;
  k.repeat = repeat != 0;
  platform::web::handle_key(k, *running());
}

EMSCRIPTEN_KEEPALIVE void web_pointer(int x, int y) {
  if (takes_input()) platform::web::handle_pointer(x, y, *running());
}

EMSCRIPTEN_KEEPALIVE void web_button(int button, int down, int x, int y) {
  if (takes_input()) platform::web::handle_button(button, down != 0, x, y, *running());
}

// The page's buttons: save (as Ctrl+S), screenshot (as Ctrl+F5), open a file put into the
// virtual file system (a dropped file, or one chosen), paint afresh after a resize.
EMSCRIPTEN_KEEPALIVE void web_save() {
  Machine* m = running();
  if (m != nullptr && m->host != nullptr) m->host->host_key(*m, platform::HostKey::save);
}

EMSCRIPTEN_KEEPALIVE void web_screenshot() {
  Machine* m = running();
  if (m != nullptr && m->host != nullptr) m->host->host_key(*m, platform::HostKey::screenshot);
}

// The path at web_text().
EMSCRIPTEN_KEEPALIVE void web_open() {
  Machine* m = running();
  g_text.back() = '\0';
  if (m != nullptr && m->host != nullptr) m->host->open_file(*m, g_text.data());
}

// Whether the program reads text now (typing text): then Ctrl+V is its key, else the page's paste.
EMSCRIPTEN_KEEPALIVE int web_reads_text() {
  Machine* m = running();
  return m != nullptr && m->phase == platform::Phase::text_entry ? 1 : 0;
}

// A message of the page's own (the text at web_text()), shown as the host's are: over the picture
// and in the page's status line. 0 when the program is not running.
EMSCRIPTEN_KEEPALIVE int web_say() {
  WebBackend* b = platform::current_web_backend();
  if (b == nullptr) return 0;
  g_text.back() = '\0';
  b->say(g_text.data());
  return 1;
}

// Whether the program shows its start-up title and waits for the key that ends it (not F2's
// replay, which a key ends into a command): the page then ends it for a tap.
EMSCRIPTEN_KEEPALIVE int web_title_waits() {
  Machine* m = running();
  return m != nullptr && takes_input() && m->phase == platform::Phase::title && m->safe_points == 0 &&
         m->console.bytes.empty();
}

EMSCRIPTEN_KEEPALIVE void web_repaint() {
  if (WebBackend* b = platform::current_web_backend()) b->repaint();
}

// Read-back: the screen's 640x480 palette indices and the state file's JSON, now or as the
// scripted run left them at its end (null before it has ended).
EMSCRIPTEN_KEEPALIVE const uint8_t* web_screen() {
  Machine* m = running();
  return m != nullptr ? m->graphics.fb.pixels.data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* web_state() {
  Machine* m = running();
  if (m == nullptr) return nullptr;
  g_state = platform::state_json(*m);
  return g_state.c_str();
}

EMSCRIPTEN_KEEPALIVE const uint8_t* web_script_screen() {
  WebBackend* b = platform::current_web_backend();
  return b != nullptr && b->script_capture() ? b->script_capture()->screen.data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* web_script_state() {
  WebBackend* b = platform::current_web_backend();
  return b != nullptr && b->script_capture() ? b->script_capture()->state.c_str() : nullptr;
}

// What painting costs the page's main thread: frames presented, their total and largest cost.
EMSCRIPTEN_KEEPALIVE double web_frame_stat(int which) {
  WebBackend* b = platform::current_web_backend();
  if (b == nullptr) return 0.0;
  const platform::FrameCosts& c = b->frame_costs();
  return which == 0 ? static_cast<double>(c.frames) : which == 1 ? c.total_ms : c.max_ms;
}

}  // extern "C"
