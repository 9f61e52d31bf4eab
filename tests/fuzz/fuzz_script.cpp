// Fuzzer for the script parser, and for the player's mouse and key events on a fresh machine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/script.h"
#include "platform/machine/machine.h"

namespace {

bool terminal_safe(std::string_view text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::ScriptError error;
  std::unique_ptr<platform::ScriptPlayer> player = platform::ScriptPlayer::parse(text, error);
  if (!player) {
    // A message names a line of the text, is short (a word is quoted by its first 60 bytes,
    // escaped), and is safe to print.
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (error.line < 1 || static_cast<std::size_t>(error.line) > lines) __builtin_trap();
    if (error.message.empty() || error.message.size() > 1000 || !terminal_safe(error.message)) __builtin_trap();
    return 0;
  }
  // Replay the input events; a script that names files is only parsed, so that the fuzzer
  // never writes anywhere.
  if (text.find("screenshot") != std::string::npos || text.find("state") != std::string::npos) return 0;
  static platform::Machine* machine = new platform::Machine;  // large: made once, its devices reset
  machine->mouse = {};
  machine->console = {};
  // The program sits in a key read and takes the keys between rounds: a wait idle ends in the
  // round after the keys before it (or gives up when its timeout is shorter), and the script's
  // later events move on by as much.
  machine->idle_watch = {};
  machine->idle_watch.blocked_in_key_read(*machine);
  machine->clock.now_ns = player->end_ns();
  try {
    for (int round = 0; !player->exhausted(); ++round) {
      machine->console.bytes.clear();
      const uint64_t end = player->end_ns();
      if (end > machine->clock.now_ns) machine->clock.now_ns = end;
      player->apply_due(*machine);
      if (round > 2 * static_cast<int>(size)) __builtin_trap();  // a wait idle that never ends
    }
  } catch (const platform::WindowClosed&) {
    // A close line: the window closed, as a backend would end the run.
  }
  const platform::MouseDriver& d = machine->mouse;
  if (d.x < d.limits.x1 || d.x > d.limits.x2 || d.y < d.limits.y1 || d.y > d.limits.y2) __builtin_trap();
  return 0;
}
