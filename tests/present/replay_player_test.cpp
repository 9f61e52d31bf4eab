// Watching a replay: the keys the window and the page share, the speeds' bounds, real time
// played at the speed, the stop at the end on the saved picture, and what the bar says.
#include "platform/present/replay_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::present {
namespace {

// Presses keys on a ReplayPlayer and feeds it stretches of real time, then checks where it stands,
// whether it is paused and what its bar says. Times are in nanoseconds, with this constant as one
// second. No real clock runs: the position moves only through key() and advance(), so each
// expected value can be worked out by hand.
constexpr uint64_t s = 1000000000ULL;

struct Case {
  const char* what;
  std::vector<ReplayKey> keys;  // pressed in turn on a paused 10-second replay standing at 5 s
  uint64_t target_ns;
  const char* speed;
  bool paused;
};

TEST(ReplayPlayer, keys_step_seek_and_change_the_speed_within_their_bounds) {
  using K = ReplayKey;
  const std::vector<Case> cases = {
      {"left and right step a second", {K::back, K::back, K::forward}, 4 * s, "1x", true},
      {"steps stop at the start", {K::back, K::back, K::back, K::back, K::back, K::back, K::back}, 0, "1x", true},
      {"steps stop at the end", {K::end, K::forward}, 10 * s, "1x", true},
      {"home and end", {K::end, K::start}, 0, "1x", true},
      {"space plays on", {K::pause}, 5 * s, "1x", false},
      {"space at the end plays again from the start", {K::end, K::pause}, 0, "1x", false},
      {"the fastest is 64x", std::vector<K>(12, K::faster), 5 * s, "64x", true},
      {"the slowest is 1/4x", std::vector<K>(5, K::slower), 5 * s, "1/4x", true},
      {"one slower is 1/2x", {K::slower}, 5 * s, "1/2x", true},
  };
  for (const Case& c : cases) {
    ReplayPlayer p;
    p.length_ns = 10 * s;
    p.at_ns = 5.0 * s;
    p.paused = true;
    // The keys build on each other: in the sixth case the end key goes to 10 s first, so the pause
    // key finds the replay finished and restarts it from 0.
    for (ReplayKey k : c.keys) p.key(k);
    EXPECT_EQ(p.target(), c.target_ns) << c.what;
    // The two spaces tie the match to the start of the speed, so "4x" could not be found inside
    // "64x".
    EXPECT_NE(p.bar(p.target()).text.find(std::string("  ") + c.speed), std::string::npos) << c.what;
    EXPECT_EQ(p.paused, c.paused) << c.what;
    EXPECT_FALSE(p.left) << c.what;
  }
}

TEST(ReplayPlayer, plays_real_time_at_its_speed_and_stands_still_at_the_end) {
  ReplayPlayer p;
  p.length_ns = 10 * s;
  p.advance(0.5 * s);
  EXPECT_EQ(p.target(), s / 2);
  p.key(ReplayKey::faster);  // 2x
  p.advance(1.0 * s);
  // Half a second at 1x and one second at 2x make 2.5 s.
  EXPECT_EQ(p.target(), 5 * s / 2);
  p.key(ReplayKey::pause);
  p.advance(1.0 * s);
  EXPECT_EQ(p.target(), 5 * s / 2) << "paused, it stands";
  p.key(ReplayKey::pause);
  // At 2x this would reach 122.5 s, so the position is held at the length of 10 s.
  p.advance(60.0 * s);
  EXPECT_EQ(p.target(), 10 * s);
  EXPECT_TRUE(p.paused) << "it stops at the end, on the saved picture";
  p.key(ReplayKey::leave);
  EXPECT_TRUE(p.left);
}

TEST(ReplayPlayer, the_bar_says_where_it_stands_of_how_long) {
  ReplayPlayer p;
  p.length_ns = 3725 * s;  // 1:02:05
  p.paused = true;
  const ReplayBar b = p.bar(65 * s);
  // 65 s is 1:05 and 3725 s is 1:02:05; hours appear only when there are some.
  EXPECT_EQ(b.text, "Replay 1:05 / 1:02:05  1x  paused   (Space, Left/Right, +/-, Esc)");
  EXPECT_NEAR(b.fraction, 65.0 / 3725.0, 1e-12);
  EXPECT_EQ(p.bar(4000 * s).fraction, 1.0) << "never past the end";
}

}  // namespace
}  // namespace platform::present
