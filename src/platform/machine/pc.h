// What the program sees of the PC besides the graphics library: the software interrupt, the I/O
// ports, the console keyboard and the C library's clock, time and random numbers.
#pragma once

#include <cstdint>

#include "platform/machine/mouse.h"
#include "platform/machine/program_snapshot.h"

namespace platform {

// Raises software interrupt `number` with the registers of `in`; the answer is left in `out`.
// Interrupt 0x33 is the mouse driver; others answer nothing.
void int86(int number, const Registers& in, Registers& out);

uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);

// Console keyboard: kbhit tests for a waiting key byte without taking it; getch waits for one
// and takes it (no echo). An extended key is a 0 byte followed by its scan code.
int kbhit();
int getch();

// The C library: rand answers 0..32767; srand reseeds; time is the time of day in seconds;
// elapsed_clock is the elapsed-time clock in milliseconds, advancing once a timer tick.
int16_t rand();
void srand(uint32_t seed);
int64_t time();
int32_t elapsed_clock();

// The main loop passes here once a pass, between commands. It costs the PC nothing: it is where
// the host may take or restore a snapshot of the session.
void safe_point();
// The program's globals for those snapshots.
void register_program_snapshot(ProgramSnapshot hooks);

}  // namespace platform
