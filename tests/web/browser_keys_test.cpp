// The page's key translation: browser keydowns as the PC keys the window would make of them.
#include "platform/web/browser_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/machine/console.h"

namespace {

using platform::Console;
using platform::web::BrowserKey;

enum Mods { none = 0, shift = 1, ctrl = 2, alt = 4, altgr = 8 };

BrowserKey key(const char* k, const char* code, int mods = none) {
  BrowserKey b;
  b.key = k;
  b.code = code;
  b.shift = (mods & shift) != 0;
  b.ctrl = (mods & ctrl) != 0;
  b.alt = (mods & alt) != 0;
  b.altgraph = (mods & altgr) != 0;
  return b;
}

// The console bytes a key press gives, as the page's input handler pushes them.
std::vector<int> bytes_of(const BrowserKey& k) {
  using namespace platform::web;
  Console c;
  if (auto named = named_key_for(k)) {
    platform::push_named_key(c, *named, modifiers_for(k));
  } else if (auto ch = control_character_for(k)) {
    platform::push_character_key(c, *ch, modifiers_for(k));
  } else if (auto typed = typed_character_for(k)) {
    platform::push_character_key(c, *typed, platform::KeyModifiers{});
  }
  return {c.bytes.begin(), c.bytes.end()};
}

TEST(BrowserKeys, keydowns_give_the_bytes_of_the_pc_keyboard) {
  struct Case {
    BrowserKey k;
    std::vector<int> bytes;
  };
  const Case cases[] = {
      {key("a", "KeyA"), {'a'}},
      {key("A", "KeyA", shift), {'A'}},
      {key("!", "Digit1", shift), {'!'}},
      {key(" ", "Space"), {' '}},
      {key("Escape", "Escape"), {27}},
      {key("Enter", "NumpadEnter"), {13}},
      {key("F1", "F1"), {0, 0x3B}},
      {key("F6", "F6"), {0, 0x40}},
      {key("F1", "F1", shift), {0, 0x54}},
      {key("F1", "F1", alt), {0, 0x68}},
      {key("ArrowLeft", "ArrowLeft", ctrl), {0, 0x73}},
      // The keypad with Num Lock off reports the cursor keys; with it on, digits.
      {key("ArrowUp", "Numpad8"), {0, 0x48}},
      {key("8", "Numpad8"), {'8'}},
      {key("Delete", "Delete"), {0, 0x53}},
      // Ctrl and Alt letters come from the physical key, whatever the layout's text.
      {key("a", "KeyA", ctrl), {1}},
      {key("x", "KeyX", alt), {0, 0x2D}},
      // AltGr's characters are text, as the layout made them.
      {key("@", "KeyQ", ctrl | alt), {'@'}},
      {key("€", "KeyE", altgr), {}},
      // What the PC keyboard has no byte for reaches nothing.
      {key("Shift", "ShiftLeft", shift), {}},
      {key("é", "Semicolon"), {}},
      {key("Dead", "BracketLeft"), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes_of(c.k), c.bytes) << c.k.key << " " << c.k.code;
  }
}

TEST(BrowserKeys, host_keys_are_the_windows_and_never_reach_the_console) {
  using platform::HostKey;
  using platform::web::PageHotkey;
  auto host = [](const BrowserKey& k) {
    auto c = platform::web::control_character_for(k);
    return c ? platform::host_key_for_character(*c, platform::web::modifiers_for(k)) : HostKey::none;
  };
  EXPECT_EQ(host(key("s", "KeyS", ctrl)), HostKey::save);
  EXPECT_EQ(host(key("z", "KeyZ", ctrl)), HostKey::undo);
  EXPECT_EQ(host(key("Z", "KeyZ", ctrl | shift)), HostKey::redo);
  EXPECT_EQ(host(key("y", "KeyY", ctrl)), HostKey::redo);
  EXPECT_EQ(host(key("s", "KeyS", alt)), HostKey::none);
  auto named_host = [](const BrowserKey& k) {
    auto n = platform::web::named_key_for(k);
    return n ? platform::host_key_for_named_key(*n, platform::web::modifiers_for(k)) : HostKey::none;
  };
  EXPECT_EQ(named_host(key("F5", "F5", ctrl)), HostKey::screenshot);
  EXPECT_EQ(named_host(key("F6", "F6", ctrl)), HostKey::sound_recording);
  EXPECT_EQ(named_host(key("F5", "F5", ctrl | shift)), HostKey::video_recording);
  EXPECT_EQ(named_host(key("F7", "F7", ctrl)), HostKey::input_record);
  EXPECT_EQ(named_host(key("F1", "F1", ctrl)), HostKey::host_keys);
  EXPECT_EQ(named_host(key("F5", "F5")), HostKey::none);
  EXPECT_EQ(platform::web::hotkey_for(key("Enter", "Enter", alt)), PageHotkey::toggle_fullscreen);
  EXPECT_EQ(platform::web::hotkey_for(key("F5", "F5", ctrl)), PageHotkey::none);
  EXPECT_EQ(platform::web::hotkey_for(key("Enter", "Enter", ctrl | alt)), PageHotkey::none);
}

// While the page plays a replay its keys are the window's replay keys, from the main keys and the
// keypad alike; a held Space does not pause and play on by turns.
TEST(BrowserKeys, a_replay_takes_the_windows_replay_keys) {
  using platform::present::ReplayKey;
  struct Case {
    BrowserKey k;
    std::optional<ReplayKey> is;
  };
  BrowserKey held_space = key(" ", "Space");
  held_space.repeat = true;
  const std::vector<Case> cases = {
      {key(" ", "Space"), ReplayKey::pause},
      {held_space, std::nullopt},
      {key("ArrowLeft", "ArrowLeft"), ReplayKey::back},
      {key("ArrowLeft", "Numpad4"), ReplayKey::back},
      {key("ArrowRight", "ArrowRight"), ReplayKey::forward},
      {key("Home", "Home"), ReplayKey::start},
      {key("End", "End"), ReplayKey::end},
      {key("+", "Equal", shift), ReplayKey::faster},
      {key("=", "Equal"), ReplayKey::faster},
      {key("+", "NumpadAdd"), ReplayKey::faster},
      {key("-", "Minus"), ReplayKey::slower},
      {key("-", "NumpadSubtract"), ReplayKey::slower},
      {key("Escape", "Escape"), ReplayKey::leave},
      {key("a", "KeyA"), std::nullopt},
      {key("F1", "F1"), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::web::replay_key_for(c.k), c.is) << c.k.key << " " << c.k.code;
  }
}

}  // namespace
