// The BIOS bytes of named keys and character keys with modifiers.
#include "platform/machine/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

// Keys with modifiers are pushed into a Console, and its whole queue is compared with the bytes a
// DOS program would read. Keys without a character give two bytes, a 0 and then a code. The push
// functions return whether the combination exists, and a refused one must leave the queue
// untouched. Host keys are tested apart from this: their classifiers only return a HostKey and
// take no console.
std::vector<int> bytes_of(const Console& c) { return {c.bytes.begin(), c.bytes.end()}; }

struct NamedCase {
  NamedKey key;
  KeyModifiers mods;
  std::vector<int> bytes;
};

// The flags are positional: Shift, Ctrl, Alt. Reordering the fields of KeyModifiers would silently
// change the meaning of every table here.
constexpr KeyModifiers k_plain{}, k_shift{true, false, false}, k_ctrl{false, true, false},
    k_alt{false, false, true};

TEST(Keys, named_keys_give_their_bios_codes) {
  // F1 to F10 run in steps of one from a base for each modifier: plain 0x3B to 0x44, Shift from
  // 0x54, Ctrl from 0x5E, Alt from 0x68. F11 and F12 lie outside those runs, in pairs from 0x85.
  // Shift leaves the codes of Left and PgDn as they are, while the Ctrl codes of the cursor keys
  // follow no such offset and need their own entries.
  const NamedCase cases[] = {
      {NamedKey::enter, k_plain, {13}},       {NamedKey::esc, k_plain, {27}},
      {NamedKey::backspace, k_plain, {8}},    {NamedKey::tab, k_plain, {9}},
      {NamedKey::tab, k_shift, {0, 0x0F}},    {NamedKey::space, k_plain, {32}},
      {NamedKey::enter, k_ctrl, {10}},        {NamedKey::backspace, k_ctrl, {127}},
      {NamedKey::f1, k_plain, {0, 0x3B}},     {NamedKey::f10, k_plain, {0, 0x44}},
      {NamedKey::f11, k_plain, {0, 0x85}},    {NamedKey::f12, k_plain, {0, 0x86}},
      {NamedKey::f1, k_shift, {0, 0x54}},     {NamedKey::f10, k_shift, {0, 0x5D}},
      {NamedKey::f1, k_ctrl, {0, 0x5E}},      {NamedKey::f10, k_ctrl, {0, 0x67}},
      {NamedKey::f1, k_alt, {0, 0x68}},       {NamedKey::f10, k_alt, {0, 0x71}},
      {NamedKey::f11, k_shift, {0, 0x87}},    {NamedKey::f12, k_shift, {0, 0x88}},
      {NamedKey::f11, k_ctrl, {0, 0x89}},     {NamedKey::f12, k_ctrl, {0, 0x8A}},
      {NamedKey::f11, k_alt, {0, 0x8B}},      {NamedKey::f12, k_alt, {0, 0x8C}},
      {NamedKey::home, k_plain, {0, 0x47}},   {NamedKey::up, k_plain, {0, 0x48}},
      {NamedKey::pgup, k_plain, {0, 0x49}},   {NamedKey::left, k_plain, {0, 0x4B}},
      {NamedKey::right, k_plain, {0, 0x4D}},  {NamedKey::end, k_plain, {0, 0x4F}},
      {NamedKey::down, k_plain, {0, 0x50}},   {NamedKey::pgdn, k_plain, {0, 0x51}},
      {NamedKey::ins, k_plain, {0, 0x52}},    {NamedKey::del, k_plain, {0, 0x53}},
      {NamedKey::left, k_shift, {0, 0x4B}},   {NamedKey::pgdn, k_shift, {0, 0x51}},
      {NamedKey::left, k_ctrl, {0, 0x73}},    {NamedKey::right, k_ctrl, {0, 0x74}},
      {NamedKey::end, k_ctrl, {0, 0x75}},     {NamedKey::pgdn, k_ctrl, {0, 0x76}},
      {NamedKey::home, k_ctrl, {0, 0x77}},    {NamedKey::pgup, k_ctrl, {0, 0x84}},
      {NamedKey::up, k_ctrl, {0, 0x8D}},      {NamedKey::down, k_ctrl, {0, 0x91}},
      {NamedKey::ins, k_ctrl, {0, 0x92}},     {NamedKey::del, k_ctrl, {0, 0x93}},
      {NamedKey::home, k_alt, {0, 0x97}},     {NamedKey::del, k_alt, {0, 0xA3}},
      // Alt wins over Ctrl, Ctrl over Shift.
      {NamedKey::f1, {true, true, true}, {0, 0x68}},
      {NamedKey::f1, {true, true, false}, {0, 0x5E}},
  };
  for (const NamedCase& c : cases) {
    // A new console for each case, since the comparison covers the whole queue and earlier bytes
    // would spoil it.
    Console console;
    EXPECT_TRUE(push_named_key(console, c.key, c.mods));
    EXPECT_EQ(bytes_of(console), c.bytes) << "key " << static_cast<int>(c.key);
  }
}

struct CharCase {
  char c;
  KeyModifiers mods;
  std::vector<int> bytes;
};

TEST(Keys, character_keys_give_their_bytes_and_control_forms) {
  // Ctrl turns a letter of either case into its place in the alphabet, so a gives 1 and Z gives
  // 26. Alt gives 0 and the letter's scan code. The Alt digits run from 0x78 for 1 to 0x80 for 9,
  // with 0 last at 0x81, in the order of the keyboard row.
  const CharCase cases[] = {
      {'a', k_plain, {'a'}},     {'A', k_shift, {'A'}},     {'1', k_plain, {'1'}},
      {'a', k_ctrl, {1}},        {'Z', k_ctrl, {26}},       {'q', k_alt, {0, 0x10}},
      {'A', k_alt, {0, 0x1E}},   {'m', k_alt, {0, 0x32}},   {'1', k_alt, {0, 0x78}},
      {'9', k_alt, {0, 0x80}},   {'0', k_alt, {0, 0x81}},
  };
  for (const CharCase& c : cases) {
    Console console;
    EXPECT_TRUE(push_character_key(console, c.c, c.mods));
    EXPECT_EQ(bytes_of(console), c.bytes) << "char " << c.c;
  }
}

// Unlike the BIOS codes, where Alt overrides Ctrl, a host key needs its exact set of modifiers:
// Ctrl+F6 records sound, but adding Alt or Shift gives none. F5 has a second meaning with either
// Alt or Shift added to Ctrl, and none with both. Ctrl+F1 is a host key here and still queues 0,
// 0x5E through push_named_key, so the push does not filter host keys out.
TEST(Keys, host_keys_are_classified_once_for_both_backends) {
  const KeyModifiers ctrl_alt{false, true, true}, ctrl_shift{true, true, false};
  struct NamedHost {
    NamedKey key;
    KeyModifiers mods;
    HostKey expected;
  };
  const NamedHost named[] = {
      {NamedKey::f5, k_ctrl, HostKey::screenshot},     {NamedKey::f6, k_ctrl, HostKey::sound_recording},
      {NamedKey::f5, ctrl_alt, HostKey::video_recording}, {NamedKey::f7, k_ctrl, HostKey::input_record},
      {NamedKey::f5, k_plain, HostKey::none},          {NamedKey::f5, k_alt, HostKey::none},
      {NamedKey::f5, ctrl_shift, HostKey::video_recording}, {NamedKey::f6, ctrl_alt, HostKey::none},
      {NamedKey::f6, ctrl_shift, HostKey::none},       {NamedKey::f5, {true, true, true}, HostKey::none},
      {NamedKey::f7, ctrl_alt, HostKey::none},         {NamedKey::f8, k_ctrl, HostKey::timelapse},
      {NamedKey::f8, ctrl_alt, HostKey::none},         {NamedKey::f9, k_ctrl, HostKey::none},
      {NamedKey::enter, k_alt, HostKey::none},  // fullscreen is the window's own
      {NamedKey::f1, k_ctrl, HostKey::host_keys},      {NamedKey::f1, k_plain, HostKey::none},  // help
      {NamedKey::f1, ctrl_alt, HostKey::none},         {NamedKey::f1, ctrl_shift, HostKey::none},
  };
  for (const NamedHost& c : named) {
    EXPECT_EQ(host_key_for_named_key(c.key, c.mods), c.expected) << "key " << static_cast<int>(c.key);
  }
  struct CharHost {
    char c;
    KeyModifiers mods;
    HostKey expected;
  };
  // Shift selects another action instead of being ignored: Ctrl+Z undoes and Ctrl+Shift+Z redoes,
  // the same as Ctrl+Y.
  const CharHost chars[] = {
      {'s', k_ctrl, HostKey::save},  {'z', k_ctrl, HostKey::undo},      {'Z', ctrl_shift, HostKey::redo},
      {'y', k_ctrl, HostKey::redo},  {'S', ctrl_shift, HostKey::save_bare},  {'s', k_plain, HostKey::none},
      {'z', ctrl_alt, HostKey::none}, {'s', k_alt, HostKey::none},
  };
  for (const CharHost& c : chars) EXPECT_EQ(host_key_for_character(c.c, c.mods), c.expected) << c.c;
}

TEST(Keys, combinations_the_keyboard_lacks_queue_nothing) {
  // One console serves the three calls, so the final check shows that none of them queued even
  // part of a code. A plain NUL is refused too: a lone 0 would read as the first half of a
  // two-byte key.
  Console console;
  EXPECT_FALSE(push_character_key(console, '.', k_alt));
  EXPECT_FALSE(push_character_key(console, '.', k_ctrl));
  EXPECT_FALSE(push_character_key(console, '\0', k_plain));
  EXPECT_TRUE(console.bytes.empty());
}

}  // namespace
}  // namespace platform
