// Keys by name, turned into the console's BIOS bytes: shared by the window and the script.
#pragma once

#include "platform/machine/console.h"

namespace platform {

struct KeyModifiers {
  bool shift = false, ctrl = false, alt = false;
};

enum class NamedKey {
  esc, enter, backspace, tab, space,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  up, down, left, right, home, end, pgup, pgdn, ins, del,
  count_  // not a key: how many there are
};

// Keys the host takes for itself in every backend: they never reach the program.
// Ctrl+S saves, Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo; the captures have the DOS
// emulators' keys: Ctrl+F5 a screenshot, Ctrl+F6 sound recording on/off, Ctrl+Alt+F5 video
// recording on/off (also Ctrl+Shift+F5, as Linux desktops take Ctrl+Alt+F5 for themselves),
// Ctrl+F7 the input since power-on as a script, Ctrl+F8 the time-lapse of the session so far;
// Ctrl+F1 shows these keys over the picture (the program has no command on Ctrl+F1 or Ctrl+F8:
// it only refused them).
enum class HostKey {
  none, save, save_bare, undo, redo, screenshot, sound_recording, video_recording, input_record, host_keys, timelapse
};

// The host key that character `c` (as the layout produced it: 'Z' for Shift+z) with these
// modifiers is, or none.
HostKey host_key_for_character(char c, KeyModifiers mods);
// The host key that a named key with these modifiers is, or none.
HostKey host_key_for_named_key(NamedKey key, KeyModifiers mods);

// Queues the bytes of a named key with modifiers; false (nothing queued) when the PC keyboard
// has no code for the combination.
bool push_named_key(Console& console, NamedKey key, KeyModifiers mods);
// Queues a character key: `c` is the character the keyboard layout produced ('A' for Shift+a).
// With Ctrl a letter gives 1..26; with Alt a letter or digit gives 0 and its scan code.
bool push_character_key(Console& console, char c, KeyModifiers mods);

}  // namespace platform
