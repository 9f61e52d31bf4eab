// The page's replay mode: "Watch how it was drawn" plays an opened drawing's making in the page,
// with the window's replay keys and its bar, instead of the program. The program's globals are
// single, so the replay never runs beside the live program: the page starts again in this mode
// (the drawing kept by its autosave) and starts again as itself when the replay is left.
#pragma once

#include <functional>
#include <string>

namespace platform::web {

// Plays the making of the saved drawing at `path` (its runs of `program`, the program's entry, with
// the bundled fonts) until it is left (Esc, or the page's button); then the page goes back to the
// drawing. Refuses a file with no making to play, with the reason. The exit status.
int play_replay_page(const std::string& path, std::function<int()> program, const std::string& font_directory);

}  // namespace platform::web
