// The strand the replay runs the program on: it takes turns with its caller, a body that leaves
// begins afresh within the same turn, and ending a strand leaves a paused body, unwinding it.
#include "platform/session/strand.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Strand, takes_turns_with_its_caller_and_begins_afresh_after_leaving) {
  std::string log;
  int begun = 0;
  bool leave_now = false;
  Strand strand([&] {
    const int body = ++begun;
    for (int step = 0;; ++step) {
      log += std::to_string(body) + "." + std::to_string(step) + " ";
      strand.pause();
      if (leave_now) {
        leave_now = false;
        strand.leave();
      }
    }
  });
  EXPECT_EQ(begun, 0) << "nothing runs before the first resume";
  strand.resume();
  strand.resume();
  EXPECT_EQ(log, "1.0 1.1 ");
  leave_now = true;
  strand.resume();
  EXPECT_EQ(log, "1.0 1.1 2.0 ") << "the body left and began again in the same turn";
  strand.resume();
  EXPECT_EQ(log, "1.0 1.1 2.0 2.1 ");
}

struct Counted {
  int& count;
  ~Counted() { ++count; }
};

TEST(Strand, ending_leaves_a_paused_body_and_unwinds_it) {
  int unwound = 0;
  {
    Strand strand([&] {
      Counted kept{unwound};
      for (;;) strand.pause();
    });
    strand.resume();
    EXPECT_EQ(unwound, 0);
  }
  EXPECT_EQ(unwound, 1);
}

}  // namespace
}  // namespace platform
