// A strand: a body of code that runs beside its caller, strictly taking turns with it, the way
// the replay runs the program. The caller resumes the strand and waits until the strand pauses;
// the strand may also leave its body, which then begins afresh at the same resume.
//
// Natively the strand is a thread (a mutex and a condition variable hand the turn over) and
// leaving throws LeaveBody to the thread's top, so the body's stack unwinds. In the page, which
// has one thread, it is an emscripten fiber (Asyncify swaps the stacks); leaving abandons the
// fiber's stack as it stands, unwinding nothing (see strand.cpp for why), and the next turn
// starts the body on a fresh fiber.
#pragma once

#include <functional>
#include <memory>

namespace platform {

// Thrown through the body when it leaves (natively): whoever catches everything on the way
// must let it pass.
struct LeaveBody {};

class Strand {
 public:
  explicit Strand(std::function<void()> body);
  // Ends the strand: a body that stands paused is left.
  ~Strand();
  Strand(const Strand&) = delete;
  Strand& operator=(const Strand&) = delete;

  // The caller's side: the strand runs (its body begun at the first resume, or afresh after it
  // left) until it pauses.
  void resume();
  // The strand's side: the turn goes back to the caller until it resumes again.
  void pause();
  // The strand's side: the body is given up where it stands and begins again at once, in the
  // same turn. A body that returns leaves too.
  [[noreturn]] void leave();

  struct Impl;  // strand.cpp: a thread, or a fiber

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
