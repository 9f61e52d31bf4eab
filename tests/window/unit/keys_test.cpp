// Key translation of the desktop backend: SDL keys to PC keys, host hotkeys, Ctrl/Alt letters.
#include <gtest/gtest.h>

#include "platform/sdl/input.h"

namespace platform::sdl {
namespace {

// Feeds SDL key symbols and modifier masks straight to the translation functions, with no window
// or event queue. A press can be taken as a named key, as a character made from the key, or as
// text that follows in its own event, and the tables pin down which route claims it. Capture keys
// take two steps: named_key_for names the key, then host_key_for_named_key decides from that name
// and the joined modifiers.
struct NamedCase {
  SDL_Keycode sym;
  uint16_t mod;
  // Empty when the press is not a named key; its character may still come by another route.
  std::optional<NamedKey> expected;
};

TEST(SdlKeys, named_keys_map_to_pc_keys_and_the_keypad_follows_num_lock) {
  // Modifiers leave most names alone: Tab with Shift is still tab, F12 with Ctrl still f12. Space
  // depends on them because a plain one already arrives as text and would otherwise count twice.
  const NamedCase cases[] = {
      {SDLK_ESCAPE, 0, NamedKey::esc},
      {SDLK_RETURN, 0, NamedKey::enter},
      {SDLK_KP_ENTER, KMOD_NUM, NamedKey::enter},
      {SDLK_BACKSPACE, 0, NamedKey::backspace},
      {SDLK_TAB, KMOD_LSHIFT, NamedKey::tab},
      {SDLK_F1, 0, NamedKey::f1},
      {SDLK_F12, KMOD_RCTRL, NamedKey::f12},
      {SDLK_UP, 0, NamedKey::up},
      {SDLK_PAGEDOWN, 0, NamedKey::pgdn},
      {SDLK_DELETE, 0, NamedKey::del},
      {SDLK_INSERT, 0, NamedKey::ins},
      {SDLK_KP_8, 0, NamedKey::up},
      {SDLK_KP_8, KMOD_NUM, std::nullopt},       // a digit, which comes as text
      {SDLK_KP_PERIOD, 0, NamedKey::del},
      {SDLK_KP_5, 0, std::nullopt},
      {SDLK_SPACE, 0, std::nullopt},             // text
      {SDLK_SPACE, KMOD_LALT, NamedKey::space},
      {SDLK_SPACE, KMOD_LCTRL, NamedKey::space},
      {SDLK_SPACE, KMOD_MODE, std::nullopt},     // AltGr: text
      {SDLK_a, 0, std::nullopt},
      {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
  };
  for (const NamedCase& c : cases) {
    EXPECT_EQ(named_key_for(c.sym, c.mod), c.expected) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
  }
}

TEST(SdlKeys, alt_enter_is_the_windows_own_hotkey_only_with_alt) {
  EXPECT_EQ(hotkey_for(SDLK_RETURN, KMOD_LALT), HostHotkey::toggle_fullscreen);
  EXPECT_EQ(hotkey_for(SDLK_KP_ENTER, KMOD_RALT), HostHotkey::toggle_fullscreen);
  EXPECT_EQ(hotkey_for(SDLK_RETURN, 0), HostHotkey::none);
  EXPECT_EQ(hotkey_for(SDLK_RETURN, KMOD_LCTRL), HostHotkey::none);
  // The capture keys are the host's services, classified with the other backend's.
  EXPECT_EQ(hotkey_for(SDLK_F5, KMOD_LCTRL), HostHotkey::none);
}

TEST(SdlKeys, the_capture_keys_come_through_the_shared_table_with_either_ctrl_and_alt) {
  struct Case {
    SDL_Keycode sym;
    uint16_t mod;
    HostKey expected;
  };
  // Adding Shift or Alt to Ctrl+F5 turns the screenshot into a video recording, while Num Lock
  // changes nothing. Without Ctrl no capture key matches.
  const Case cases[] = {
      {SDLK_F5, KMOD_LCTRL, HostKey::screenshot},
      {SDLK_F5, KMOD_RCTRL | KMOD_RALT, HostKey::video_recording},
      {SDLK_F5, KMOD_LCTRL | KMOD_LSHIFT, HostKey::video_recording},
      {SDLK_F6, KMOD_RCTRL, HostKey::sound_recording},
      {SDLK_F7, KMOD_LCTRL | KMOD_NUM, HostKey::input_record},
      {SDLK_F1, KMOD_RCTRL, HostKey::host_keys},
      {SDLK_F5, 0, HostKey::none},
      {SDLK_F5, KMOD_LALT, HostKey::none},
  };
  for (const Case& c : cases) {
    std::optional<NamedKey> named = named_key_for(c.sym, c.mod);
    // Guards the dereference below, and shows that a HostKey::none result comes from the
    // modifiers, not from a key that had no name.
    ASSERT_TRUE(named);
    EXPECT_EQ(host_key_for_named_key(*named, modifiers_for(c.mod)), c.expected) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
  }
}

TEST(SdlKeys, ctrl_and_alt_letters_come_from_the_key_but_altgr_characters_from_text) {
  // The result is the key's character, with Shift giving the capital, and not yet a control code.
  EXPECT_EQ(control_character_for(SDLK_a, KMOD_LCTRL), 'a');
  EXPECT_EQ(control_character_for(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT), 'Z');
  EXPECT_EQ(control_character_for(SDLK_x, KMOD_LALT), 'x');
  EXPECT_EQ(control_character_for(SDLK_1, KMOD_RALT), '1');
  EXPECT_EQ(control_character_for(SDLK_a, 0), std::nullopt);
  EXPECT_EQ(control_character_for(SDLK_a, KMOD_LSHIFT), std::nullopt);
  EXPECT_EQ(control_character_for(SDLK_q, KMOD_MODE), std::nullopt);
  // Ctrl with right Alt counts as AltGr, just as KMOD_MODE does, though right Alt alone is an
  // ordinary Alt in the '1' case above.
  EXPECT_EQ(control_character_for(SDLK_q, KMOD_LCTRL | KMOD_RALT), std::nullopt);
  EXPECT_EQ(control_character_for(SDLK_MINUS, KMOD_LCTRL), std::nullopt);

  // The counterpart of the checks above: text counts for the modifiers under which
  // control_character_for declines a letter, so one press is not entered by both routes.
  EXPECT_TRUE(text_is_character(0));
  EXPECT_TRUE(text_is_character(KMOD_LSHIFT | KMOD_CAPS));
  EXPECT_TRUE(text_is_character(KMOD_MODE));
  EXPECT_TRUE(text_is_character(KMOD_LCTRL | KMOD_RALT));
  EXPECT_FALSE(text_is_character(KMOD_LCTRL));
  EXPECT_FALSE(text_is_character(KMOD_LALT));
}

TEST(SdlKeys, modifiers_join_left_and_right) {
  // Num Lock is in the mask to show that it sets none of the three flags.
  KeyModifiers m = modifiers_for(KMOD_RSHIFT | KMOD_RCTRL | KMOD_NUM);
  EXPECT_TRUE(m.shift);
  EXPECT_TRUE(m.ctrl);
  EXPECT_FALSE(m.alt);
  EXPECT_TRUE(modifiers_for(KMOD_LALT).alt);
}

}  // namespace
}  // namespace platform::sdl
