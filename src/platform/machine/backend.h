// The host side of the emulated PC: what a backend (desktop window or headless run) provides.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

#include "platform/machine/pc.h"

namespace platform {

struct Machine;

// A backend throws WindowClosed (pc.h) to end the program when the window was closed.

// Thrown by the headless backend when the script is exhausted, or a signal asked the run to
// stop: the machine is switched off. Only the launcher catches it.
struct PowerOff {};

// The signal that asked the run to stop, or 0; set by the launcher's signal handler.
inline volatile std::sig_atomic_t stop_signal = 0;

class Backend {
 public:
  virtual ~Backend() = default;

  // The program asked for the graphics mode: open the display. False when none can be opened.
  virtual bool open_display(Machine& m) = 0;
  // The program went back to the text console: close the display.
  virtual void close_display(Machine& m) = 0;
  // Emulated time has moved on (called at least every k_sync_interval_ns of emulated time):
  // deliver input that is due, present the screen if a frame is due, pace against real time.
  virtual void sync(Machine& m) = 0;
  // The program blocks on a key read and none is waiting: wait for input (the desktop waits for
  // host events; the headless run jumps to its next scripted event or switches off).
  virtual void wait_for_input(Machine& m) = 0;
  // The speaker changed what it sounds (frequency in Hz, 0 for silence), at m's current time.
  virtual void speaker_changed(Machine& m, double frequency_hz) { (void)m; (void)frequency_hz; }
  // A short message from the host's services ("Saved NAME", a reason for a refusal), shown where
  // the user sees it for a few seconds: over the picture and in the window's title. Failures also
  // go to stderr.
  virtual void show_message(Machine& m, const std::string& text) { (void)m; (void)text; }
  // Ctrl+F1: show the host keys over the picture, or hide them (a run with no picture to show
  // them over takes the key all the same).
  virtual void show_host_keys(Machine& m) { (void)m; }
};

// How often, in emulated time, the machine calls Backend::sync while the program runs.
inline constexpr uint64_t k_sync_interval_ns = 1000000;  // 1 ms

}  // namespace platform
