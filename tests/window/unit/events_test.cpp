// Host events into the emulated PC: keys and text to the console, the pointer to the driver,
// hotkeys kept from the program, window close. No window is needed for these.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/machine/backend.h"
#include "platform/machine/machine.h"
#include "platform/sdl/host_pointer.h"
#include "platform/sdl/input.h"
#include "platform/sdl/window.h"

namespace platform::sdl {
namespace {

SDL_Event key_down(SDL_Keycode sym, uint16_t mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event text(const char* t) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, t, sizeof e.text.text - 1);
  return e;
}

SDL_Event motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event button(Uint32 type, uint8_t which, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

std::vector<uint8_t> bytes(const Machine& m) { return {m.console.bytes.begin(), m.console.bytes.end()}; }

struct SdlEvents : ::testing::Test {
  Machine m;
  Window w;  // not open: the screen fills a 640x480 window
};

TEST_F(SdlEvents, keys_and_text_become_console_bytes) {
  handle_event(key_down(SDLK_F1, 0), m, w);
  handle_event(key_down(SDLK_F2, KMOD_LCTRL), m, w);
  handle_event(key_down(SDLK_ESCAPE, 0), m, w);
  handle_event(text("a"), m, w);
  handle_event(key_down(SDLK_a, 0), m, w);  // its character comes as text, not twice
  handle_event(key_down(SDLK_x, KMOD_LALT), m, w);
  handle_event(key_down(SDLK_c, KMOD_LCTRL), m, w);
  EXPECT_EQ(bytes(m), (std::vector<uint8_t>{0, 0x3B, 0, 0x5F, 0x1B, 'a', 0, 0x2D, 3}));
}

TEST_F(SdlEvents, only_ascii_text_reaches_the_program) {
  handle_event(text("A \xC3\xA9z"), m, w);  // "A é z": the accented letter has no byte here
  EXPECT_EQ(bytes(m), (std::vector<uint8_t>{'A', ' ', 'z'}));
}

TEST_F(SdlEvents, host_hotkeys_never_reach_the_program) {
  handle_event(key_down(SDLK_RETURN, KMOD_LALT), m, w);
  EXPECT_TRUE(m.console.bytes.empty());
}

TEST_F(SdlEvents, pointer_and_buttons_drive_the_mouse_driver) {
  handle_event(motion(123, 45), m, w);
  EXPECT_EQ(m.mouse.x, 123);
  EXPECT_EQ(m.mouse.y, 45);
  handle_event(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 200, 100), m, w);
  EXPECT_EQ(m.mouse.x, 200);
  EXPECT_EQ(m.mouse.button_bits, 2u);
  EXPECT_EQ(m.mouse.press_count[1], 1u);
  handle_event(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 10, 10), m, w);
  EXPECT_EQ(m.mouse.button_bits, 2u);
  handle_event(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 200, 100), m, w);
  EXPECT_EQ(m.mouse.button_bits, 0u);
}

TEST_F(SdlEvents, closing_the_window_throws_window_closed) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_THROW(handle_event(quit, m, w), WindowClosed);
}

// After a fullscreen switch the pointer stands still on the desktop while the window changes
// under it; the hold keeps it on the cursor's pixel by the window system's own geometry (SDL's
// may run ahead), and lets go once the pointer has moved on the desktop.
TEST(SdlPointerHold, keeps_the_pointer_on_the_cursor_until_it_moves_on_the_desktop) {
  PointerHold hold;
  hold.active = true;
  hold.desktop_x = 962;
  hold.desktop_y = 741;
  struct Case {
    const char* what;
    HostPointer now;  // on the desktop x y, in the window x y, the window's x y w h
    int cursor_x, cursor_y;
    HoldStep step;
    int to_x, to_y;
  };
  const Case cases[] = {
      {"not moved yet: 2x at (161, 140)", {962, 741, 801, 601, 161, 140, 1280, 960}, 400, 300, HoldStep::keep, 0, 0},
      {"the cursor moved by the program", {962, 741, 801, 601, 161, 140, 1280, 960}, 369, 242, HoldStep::warp, 739, 485},
      {"covering the display", {962, 741, 962, 741, 0, 0, 1600, 1200}, 400, 300, HoldStep::warp, 961, 721},
      {"moved on the desktop", {963, 741, 963, 741, 0, 0, 1600, 1200}, 400, 300, HoldStep::release, 0, 0},
      {"above the window", {962, 741, 962, -20, 0, 761, 1600, 1200}, 400, 300, HoldStep::keep, 0, 0},
      {"right of the window", {962, 741, 1280, 601, -318, 140, 1280, 960}, 400, 300, HoldStep::keep, 0, 0},
      // 320x240 shows every other pixel: (401, 300) has no window pixel of its own.
      {"a shrunken screen", {962, 741, 200, 150, 762, 591, 320, 240}, 401, 300, HoldStep::keep, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HoldDecision d = next_hold_step(hold, c.now, c.cursor_x, c.cursor_y, Scaling::integer);
    EXPECT_EQ(d.step, c.step);
    if (c.step == HoldStep::warp) {
      EXPECT_EQ(d.x, c.to_x);
      EXPECT_EQ(d.y, c.to_y);
    }
  }
}

}  // namespace
}  // namespace platform::sdl
