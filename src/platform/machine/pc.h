// What the program sees of the PC besides the graphics library: the software interrupt, the I/O
// ports, the console keyboard, the C library's clock, time and random numbers, and the few
// settings, signals and hooks of the host around the PC.
//
// Sections: registers and interrupts; ports; console; C library; the host around the PC.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/program_snapshot.h"

namespace platform {

// ---- registers and interrupts -------------------------------------------------------------

// The processor registers that int86 loads and returns (16-bit each).
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Raises software interrupt `number` with the registers of `in`; the answer is left in `out`.
// Interrupt 0x33 is the mouse driver; others answer nothing.
void int86(int number, const Registers& in, Registers& out);

// ---- ports --------------------------------------------------------------------------------

uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);

// ---- console ------------------------------------------------------------------------------

// Console keyboard: kbhit tests for a waiting key byte without taking it; getch waits for one
// and takes it (no echo). An extended key is a 0 byte followed by its scan code.
int kbhit();
int getch();

// ---- C library ----------------------------------------------------------------------------

// rand answers 0..32767; srand reseeds; time is the time of day in seconds; elapsed_clock is the
// elapsed-time clock in milliseconds, advancing once a timer tick.
int16_t rand();
void srand(uint32_t seed);
int64_t time();
int32_t elapsed_clock();

// ---- the host around the PC ---------------------------------------------------------------

// Thrown out of a PC call when the user closed the window. The program catches it and shuts
// down the way a confirmed quit does.
struct WindowClosed {};

// The directory of the fonts that come with the program (--fonts DIR), like an environment
// setting of the PC; empty when there is none.
std::string bundled_font_directory();

// One value of the program's state, for the state file of a scripted run: null, a truth value,
// a number, a text (bytes of the PC's code page), a list, or a record of named values.
struct StateField;
struct StateValue {
  enum class Kind { null, boolean, number, text, list, record };
  Kind kind = Kind::null;
  bool boolean = false;
  int64_t number = 0;
  std::string text;
  std::vector<StateValue> list;
  std::vector<StateField> record;  // in the order given

  static StateValue of_bool(bool b);
  static StateValue of_number(int64_t n);
  static StateValue of_text(std::string s);
  static StateValue of_list(std::vector<StateValue> items);
  static StateValue of_record(std::vector<StateField> fields);
};
struct StateField {
  std::string name;
  StateValue value;
};
using StateReport = std::vector<StateField>;

// The program's globals by name, asked for whenever a state file is written.
void set_state_reporter(std::function<StateReport()> reporter);

// The main loop passes here once a pass, between commands. It costs the PC nothing: it is where
// the host may take or restore a snapshot of the session.
void safe_point();

// What the program is doing, so that the host keeps the drawing safe wherever it waits for input.
// Costs the PC nothing.
enum class Phase : uint8_t {
  starting,    // start-up, before the first pass of the main loop
  main_loop,   // between commands: safe_point starts each pass in it
  drawing,     // a drawing press: what it paints, anywhere on the screen, is the drawing's
  text_entry,  // typing text: each time it is entered a new line of text begins
  title,       // the title animation
  dialog,      // a dialog over the drawing
  prompt,      // a prompt over the drawing
  help_page,   // a help page over the drawing
  tool_stage,  // a figure being set up by presses, with its guides on the drawing
  cycling,     // the colours cycling until a key
};
// Enters a phase and answers the one the program was in.
Phase enter_phase(Phase phase);

// A phase for as long as it lives; the one before is entered again at its end.
class InPhase {
 public:
  explicit InPhase(Phase phase) : outer_(enter_phase(phase)) {}
  ~InPhase() { enter_phase(outer_); }
  InPhase(const InPhase&) = delete;
  InPhase& operator=(const InPhase&) = delete;

 private:
  Phase outer_;
};
// The program's globals for those snapshots.
void register_program_snapshot(ProgramSnapshot hooks);
// A word read from outside (a name in a saved file) as the host's messages quote it: in double
// quotes, every byte a terminal could act on escaped, cut when long.
std::string quoted(std::string_view word);

}  // namespace platform
