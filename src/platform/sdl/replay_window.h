// The replay of a making in a window: `quorlith --replay FILE.png`.
#pragma once

#include <string>

#include "platform/sdl/scaling.h"

namespace platform {

class Replay;

struct ReplayWindowOptions {
  int scale = 0;  // as the program's window
  sdl::Scaling scaling = sdl::Scaling::automatic;
  bool fullscreen = false;
  std::string name;  // the file's, for the window's title
};

// Plays the replay from its start until the window is closed (or Esc): Space pauses and plays
// on, Left and Right step back and forth by a second, + and - halve and double the speed (1/4x
// to 64x), Home and End go to the start and the end; the bar at the foot says where it is. It
// stands still at the end, on the saved picture. False when no window could be opened.
bool play_replay_window(Replay& replay, const ReplayWindowOptions& options);

}  // namespace platform
