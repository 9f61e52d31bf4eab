// The strand's two forms: a thread natively, an emscripten fiber in the page (one thread, no
// pthreads). Only this file knows which.
#include "platform/session/strand.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten/fiber.h>

#include <cstdint>
#include <cstdlib>
#include <vector>
#else
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__

// A fiber: its own C stack, and Asyncify's buffers where the stacks of the fiber and of its
// caller are unwound while the other runs.
//
// Leaving abandons the fiber's stack without unwinding it. The page catches exceptions only in
// the functions it names (catching everywhere slows every call the program makes), so a thrown
// LeaveBody would run no destructor on its way either; it would only add JavaScript's exception
// machinery between the fiber's frames and Asyncify. What an abandoned stack owned on the heap
// stays allocated: the body must keep what matters outside its stack (the replay keeps its
// machine and session in its engine, which replaces them when a run begins).
struct Strand::Impl {
  // The C stack of the page's main program (emscripten's default), so that whatever runs there
  // runs on the fiber too; Asyncify's buffers as the page's own sleeps have them, and more.
  static constexpr size_t k_stack_bytes = size_t{5} << 20;
  static constexpr size_t k_unwind_bytes = size_t{256} << 10;

  std::function<void()> body;
  emscripten_fiber_t caller{};
  emscripten_fiber_t fiber{};
  std::vector<char> caller_unwind = std::vector<char>(k_unwind_bytes);
  std::vector<char> stack = std::vector<char>(k_stack_bytes);
  std::vector<char> fiber_unwind = std::vector<char>(k_unwind_bytes);
  bool caller_known = false;
  bool begun = false;  // the fiber holds a body, begun and not left
  bool left = false;   // the body left in this turn

  static void entry(void* self) {
    Impl& impl = *static_cast<Impl*>(self);
    impl.body();
    impl.leave();
  }

  void resume() {
    if (!caller_known) {
      emscripten_fiber_init_from_current_context(&caller, caller_unwind.data(), caller_unwind.size());
      caller_known = true;
    }
    for (;;) {
      if (!begun) {
        // Compiled code takes the stack pointer to be a multiple of 16 (frames with 16-byte
        // vectors are laid out by it), which the vector's own allocation need not be.
        const uintptr_t at = reinterpret_cast<uintptr_t>(stack.data());
        const uintptr_t low = (at + 15) & ~uintptr_t{15};
        const uintptr_t high = (at + stack.size()) & ~uintptr_t{15};
        emscripten_fiber_init(&fiber, entry, this, reinterpret_cast<void*>(low), high - low, fiber_unwind.data(),
                              fiber_unwind.size());
        begun = true;
      }
      left = false;
      emscripten_fiber_swap(&caller, &fiber);
      if (!left) return;
      begun = false;
    }
  }

  void pause() { emscripten_fiber_swap(&fiber, &caller); }

  [[noreturn]] void leave() {
    left = true;
    emscripten_fiber_swap(&fiber, &caller);
    // An abandoned fiber is never swapped back to.
    std::abort();
  }
};

Strand::Strand(std::function<void()> body) : impl_(std::make_unique<Impl>()) { impl_->body = std::move(body); }
// A paused body is simply abandoned with its stack.
Strand::~Strand() = default;

#else

// A thread that takes turns with its caller: whose turn it is is `strand_turn`, under the mutex,
// which also makes everything either side wrote before handing the turn over visible to the other.
struct Strand::Impl {
  std::function<void()> body;
  std::mutex mutex;
  std::condition_variable turn;
  bool strand_turn = false;
  bool ending = false;
  std::thread thread;

  void main() {
    {
      std::unique_lock<std::mutex> lock(mutex);
      turn.wait(lock, [this] { return strand_turn; });
      if (ending) return;
    }
    for (;;) {
      try {
        body();
      } catch (const LeaveBody&) {
      }
      std::lock_guard<std::mutex> lock(mutex);
      if (ending) return;
    }
  }

  // Hands the turn to the other side and waits for it back; whether the strand is ending.
  bool hand_over(bool to_strand) {
    std::unique_lock<std::mutex> lock(mutex);
    strand_turn = to_strand;
    turn.notify_all();
    turn.wait(lock, [this, to_strand] { return strand_turn != to_strand; });
    return ending;
  }

  void resume() {
    if (!thread.joinable()) thread = std::thread([this] { main(); });
    hand_over(true);
  }

  void pause() {
    if (hand_over(false)) throw LeaveBody{};
  }

  [[noreturn]] void leave() { throw LeaveBody{}; }
};

Strand::Strand(std::function<void()> body) : impl_(std::make_unique<Impl>()) { impl_->body = std::move(body); }

Strand::~Strand() {
  if (!impl_->thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->ending = true;
    impl_->strand_turn = true;
  }
  impl_->turn.notify_all();
  impl_->thread.join();
}

#endif

void Strand::resume() { impl_->resume(); }
void Strand::pause() { impl_->pause(); }
void Strand::leave() { impl_->leave(); }

}  // namespace platform
