// The program's entry: start-up, the main loop and shut-down. Answers the exit status.
#pragma once

namespace app {

// Runs the whole program on the bound machine; 0 after a confirmed quit, 1 when a start-up
// requirement fails. Ends early (status 0) when the window is closed.
int quorlith_main();

}  // namespace app
