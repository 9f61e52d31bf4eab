// SIGTERM, SIGHUP and SIGINT end a run in the window the way closing the window does, so the
// drawing is kept (the autosave writes at the end of the run, never in a signal handler). They
// are blocked in every thread and taken by a thread of their own, which wakes the backend with a
// quit event; the backend ends the program at its next turn. A second one ends the process at once.
#pragma once

namespace platform::sdl {

// Call before any other thread starts, so that every thread inherits the blocked signals.
void watch_ending_signals();
// The ending signal received, or 0.
int ending_signal();

}  // namespace platform::sdl
