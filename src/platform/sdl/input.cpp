// Translating host events: pointer and buttons to the mouse driver, keys and text to the
// console keyboard (one switch for the named keys), the host hotkeys, window close.
#include "platform/sdl/input.h"

#include "platform/machine/machine.h"
#include "platform/sdl/host_pointer.h"
#include "platform/sdl/window.h"

namespace platform::sdl {

namespace {
bool has(uint16_t mod, int bits) { return (mod & bits) != 0; }
// AltGr: either the mode key or Ctrl and Alt together (as Windows reports it).
bool is_altgr(uint16_t mod) {
  return has(mod, KMOD_MODE) || (has(mod, KMOD_CTRL) && has(mod, KMOD_ALT));
}
}  // namespace

HostHotkey hotkey_for(SDL_Keycode sym, uint16_t mod) {
  bool ctrl = has(mod, KMOD_CTRL), alt = has(mod, KMOD_ALT);
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt && !ctrl) return HostHotkey::toggle_fullscreen;
  return HostHotkey::none;
}

std::optional<NamedKey> named_key_for(SDL_Keycode sym, uint16_t mod) {
  bool keypad_moves = !has(mod, KMOD_NUM);
  switch (sym) {
    case SDLK_ESCAPE: return NamedKey::esc;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return NamedKey::enter;
    case SDLK_BACKSPACE: return NamedKey::backspace;
    case SDLK_TAB: return NamedKey::tab;
    // A plain space arrives as text; only its Ctrl and Alt forms are taken from the key.
    case SDLK_SPACE:
      if (has(mod, KMOD_CTRL | KMOD_ALT) && !is_altgr(mod)) return NamedKey::space;
      return std::nullopt;
    case SDLK_F1: return NamedKey::f1;
    case SDLK_F2: return NamedKey::f2;
    case SDLK_F3: return NamedKey::f3;
    case SDLK_F4: return NamedKey::f4;
    case SDLK_F5: return NamedKey::f5;
    case SDLK_F6: return NamedKey::f6;
    case SDLK_F7: return NamedKey::f7;
    case SDLK_F8: return NamedKey::f8;
    case SDLK_F9: return NamedKey::f9;
    case SDLK_F10: return NamedKey::f10;
    case SDLK_F11: return NamedKey::f11;
    case SDLK_F12: return NamedKey::f12;
    case SDLK_UP: return NamedKey::up;
    case SDLK_DOWN: return NamedKey::down;
    case SDLK_LEFT: return NamedKey::left;
    case SDLK_RIGHT: return NamedKey::right;
    case SDLK_HOME: return NamedKey::home;
    case SDLK_END: return NamedKey::end;
    case SDLK_PAGEUP: return NamedKey::pgup;
    case SDLK_PAGEDOWN: return NamedKey::pgdn;
    case SDLK_INSERT: return NamedKey::ins;
    case SDLK_DELETE: return NamedKey::del;
    case SDLK_KP_8: if (keypad_moves) return NamedKey::up; return std::nullopt;
    case SDLK_KP_2: if (keypad_moves) return NamedKey::down; return std::nullopt;
    case SDLK_KP_4: if (keypad_moves) return NamedKey::left; return std::nullopt;
    case SDLK_KP_6: if (keypad_moves) return NamedKey::right; return std::nullopt;
    case SDLK_KP_7: if (keypad_moves) return NamedKey::home; return std::nullopt;
    case SDLK_KP_1: if (keypad_moves) return NamedKey::end; return std::nullopt;
    case SDLK_KP_9: if (keypad_moves) return NamedKey::pgup; return std::nullopt;
    case SDLK_KP_3: if (keypad_moves) return NamedKey::pgdn; return std::nullopt;
    case SDLK_KP_0: if (keypad_moves) return NamedKey::ins; return std::nullopt;
    case SDLK_KP_PERIOD: if (keypad_moves) return NamedKey::del; return std::nullopt;
    default: return std::nullopt;
  }
}

KeyModifiers modifiers_for(uint16_t mod) {
  KeyModifiers mods;
  mods.shift = has(mod, KMOD_SHIFT);
  mods.ctrl = has(mod, KMOD_CTRL);
  mods.alt = has(mod, KMOD_ALT);
  return mods;
}

std::optional<char> control_character_for(SDL_Keycode sym, uint16_t mod) {
  if (!has(mod, KMOD_CTRL | KMOD_ALT) || is_altgr(mod)) return std::nullopt;
  if (sym >= SDLK_a && sym <= SDLK_z) {
    char c = static_cast<char>('a' + (sym - SDLK_a));
    if (has(mod, KMOD_SHIFT)) c = static_cast<char>(c - 'a' + 'A');
    return c;
  }
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<char>('0' + (sym - SDLK_0));
  return std::nullopt;
}

bool text_is_character(uint16_t mod) { return !has(mod, KMOD_CTRL | KMOD_ALT) || is_altgr(mod); }

namespace {
void handle_key_down(const SDL_KeyboardEvent& key, Machine& m, Window& w) {
  SDL_Keycode sym = key.keysym.sym;
  uint16_t mod = key.keysym.mod;
  switch (hotkey_for(sym, mod)) {
    case HostHotkey::toggle_fullscreen:
      if (key.repeat == 0) toggle_fullscreen(w);
      return;
    case HostHotkey::none:
      break;
  }
  if (std::optional<NamedKey> named = named_key_for(sym, mod)) {
    if (HostKey host = host_key_for_named_key(*named, modifiers_for(mod)); host != HostKey::none) {
      // The captures switch on and off: held down, they do not repeat.
      if (m.host != nullptr && key.repeat == 0) m.host->host_key(m, host);
      return;
    }
    push_named_key(m.console, *named, modifiers_for(mod));
  } else if (std::optional<char> c = control_character_for(sym, mod)) {
    if (HostKey host = host_key_for_character(*c, modifiers_for(mod)); host != HostKey::none) {
      // Held down, undo and redo repeat; a save does not.
      if (m.host != nullptr && (key.repeat == 0 || (host != HostKey::save && host != HostKey::save_bare))) m.host->host_key(m, host);
      return;
    }
    push_character_key(m.console, *c, modifiers_for(mod));
  }
}

// Text in UTF-8: the PC keyboard produces bytes, so only the ASCII characters are passed on.
void handle_text(const char* text, Machine& m) {
  if (!text_is_character(static_cast<uint16_t>(SDL_GetModState()))) return;
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c < 0x7F) push_character_key(m.console, static_cast<char>(c), KeyModifiers{});
  }
}

void move_pointer(Machine& m, const Window& w, int window_x, int window_y) {
  ScreenPoint p = window_to_screen(current_letterbox(w), window_x, window_y);
  m.mouse.host_move_to(p.x, p.y);
}

int driver_button(uint8_t sdl_button) {
  if (sdl_button == SDL_BUTTON_LEFT) return 0;
  if (sdl_button == SDL_BUTTON_RIGHT) return 1;
  return -1;
}
}  // namespace

namespace {
// Puts the host pointer, while it is over the window, on the middle of the cursor's pixel.
void bring_pointer_to_cursor(MouseDriver& d, Window& w) {
  if (w.window == nullptr || SDL_GetMouseFocus() != w.window) return;
  ScreenPoint p = screen_to_window(current_letterbox(w), d.x, d.y);
  SDL_WarpMouseInWindow(w.window, p.x, p.y);
  // The warp's own motion event is no travel of the mouse.
  d.host_place(d.x, d.y);
}
}  // namespace

HoldDecision next_hold_step(const PointerHold& hold, const HostPointer& now, int cursor_x, int cursor_y,
                            Scaling scaling) {
  if (now.desktop_x != hold.desktop_x || now.desktop_y != hold.desktop_y) return {HoldStep::release};
  // A pointer elsewhere on the desktop is left alone.
  if (now.x < 0 || now.y < 0 || now.x >= now.window_w || now.y >= now.window_h) return {HoldStep::keep};
  Letterbox box = letterbox_for(now.window_w, now.window_h, scaling);
  ScreenPoint at = window_to_screen(box, now.x, now.y);
  if (at.x == cursor_x && at.y == cursor_y) return {HoldStep::keep};
  ScreenPoint to = screen_to_window(box, cursor_x, cursor_y);
  // Where a shrunken screen has no window pixel of its own for the cursor's, its warp target is
  // as close as the pointer gets.
  if (to.x == now.x && to.y == now.y) return {HoldStep::keep};
  return {HoldStep::warp, to.x, to.y};
}

namespace {
// Whether SDL's idea of the window's place and size is the window system's.
bool sdl_agrees(SDL_Window* window, const HostPointer& now) {
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &width, &height);
  return x == now.window_x && y == now.window_y && width == now.window_w && height == now.window_h;
}

enum class Held { no, yes };

// Looks where the window system has a held pointer now and keeps it on the cursor's pixel; ends
// the hold once the user has moved the mouse (the motion then counts as ever).
Held look_at_held_pointer(MouseDriver& d, Window& w) {
  if (!w.hold.active) return Held::no;
  std::optional<HostPointer> now = query_host_pointer(w.window);
  HoldDecision next = now ? next_hold_step(w.hold, *now, d.x, d.y, w.scaling) : HoldDecision{HoldStep::release};
  if (next.step == HoldStep::release) {
    w.hold = PointerHold{};
    return Held::no;
  }
  if (next.step == HoldStep::warp) {
    SDL_WarpMouseInWindow(w.window, next.x, next.y);
    w.hold.desktop_x = now->window_x + next.x;
    w.hold.desktop_y = now->window_y + next.y;
    // The warp's own motion is no travel of the mouse.
    d.host_place(d.x, d.y);
    w.hold.settled = false;
  } else {
    w.hold.settled = sdl_agrees(w.window, *now);
  }
  w.hold.next_look_ms = SDL_GetTicks64() + k_unsettled_look_ms;
  return Held::yes;
}
}  // namespace

void follow_program_moves(Machine& m, Window& w) {
  MouseDriver& d = m.mouse;
  if (d.program_moves == w.program_moves_seen) return;
  w.program_moves_seen = d.program_moves;
  // A held pointer is brought along by its hold.
  if (look_at_held_pointer(d, w) == Held::yes) return;
  bring_pointer_to_cursor(d, w);
}

void settle_held_pointer(Machine& m, Window& w) {
  if (held_pointer_unsettled(w) && SDL_GetTicks64() >= w.hold.next_look_ms) look_at_held_pointer(m.mouse, w);
}

bool held_pointer_unsettled(const Window& w) { return w.hold.active && !w.hold.settled; }

void handle_event(const SDL_Event& event, Machine& m, Window& w) {
  switch (event.type) {
    case SDL_QUIT:
      throw WindowClosed{};
    case SDL_KEYDOWN:
      if (release_key_event(w.grab, true, event.key.keysym.sym, event.key.keysym.mod)) toggle_grab(w);
      handle_key_down(event.key, m, w);
      break;
    case SDL_KEYUP:
      if (release_key_event(w.grab, false, event.key.keysym.sym, event.key.keysym.mod)) toggle_grab(w);
      break;
    case SDL_TEXTINPUT:
      handle_text(event.text.text, m);
      break;
    case SDL_MOUSEMOTION:
      // While the pointer is held, its reports come from the window's changes, not the user.
      if (look_at_held_pointer(m.mouse, w) == Held::yes) break;
      move_pointer(m, w, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = driver_button(event.button.button);
      if (button < 0) break;
      // A held pointer is on the cursor, wherever SDL last saw it.
      if (look_at_held_pointer(m.mouse, w) == Held::no) move_pointer(m, w, event.button.x, event.button.y);
      m.mouse.host_button(button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_DROPFILE:
      if (event.drop.file != nullptr) {
        if (m.host != nullptr) m.host->open_file(m, event.drop.file);
        SDL_free(event.drop.file);
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus_gained(w);
      // Whatever uncovered or resized the window, draw it afresh.
      w.presented.reset();
      // The window has changed under a held pointer: keep it on the cursor.
      look_at_held_pointer(m.mouse, w);
      break;
    default:
      break;
  }
}

}  // namespace platform::sdl
