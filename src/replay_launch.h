// `quorlith --replay FILE.png`: the making a saved file holds, played in a window, or headless
// to given moments with the run's outputs written there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/scaling.h"

struct ReplayLaunch {
  std::string file;
  std::string font_directory;
  bool headless = false;
  std::vector<uint64_t> moments_ns;  // --replay-at: visited in turn (none: the end)
  std::string screenshot, state;     // headless: written where it stands last
  int scale = 0;
  platform::sdl::Scaling scaling = platform::sdl::Scaling::automatic;
  bool fullscreen = false;
  bool no_display = false;  // --no-display: the window never opens
};

// Parses --replay-at's list: times in seconds ("12", "12.5", "12.5s"), or "end", comma-separated.
// False when one is not a time.
bool parse_replay_moments(const std::string& text, std::vector<uint64_t>& moments_ns, uint64_t end_marker);

// Plays it; answers the exit status (2 when the file holds no making or a damaged one, with the
// reason on stderr; 3 when an output could not be written).
int run_replay(const ReplayLaunch& launch);
