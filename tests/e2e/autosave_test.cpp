// The autosave: a run that did not end by the quit prompt's Y comes back at the next start as one
// undo step; one that did starts fresh, and --resume brings it back; a kept file that cannot be
// read is set aside, never deleted. Headless runs keep their drawing only with --autosave-dir.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string drag(int x1, int y1, int x2, int y2) {
  return "move " + at(x1, y1) + "\npress left\nwait 2t\nmove " + at(x2, y2) + "\nwait 2t\nrelease left\nwait 50ms\n";
}

std::string key(const char* name) { return std::string("key ") + name + "\nwait 50ms\n"; }

const std::string k_drawing = after_title() + drag(300, 200, 400, 300);
const std::string k_quit = "key Esc\nwait 300ms\nkey y\nwait 2s\n";

// A folder that outlives the runs, as the user's state directory does.
struct Kept {
  std::shared_ptr<const fs::path> root = make_run_dir();
  fs::path dir() const { return *root / "quorlith"; }
  fs::path file(const std::string& name) const { return dir() / name; }
  std::vector<std::string> args(std::vector<std::string> more = {}) const {
    more.insert(more.begin(), {"--autosave-dir", dir().string()});
    return more;
  }
  std::string marker() const {
    std::ifstream in(file("last-run"));
    std::string word;
    in >> word;
    return word;
  }
  std::vector<fs::path> set_aside() const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir(), ec)) {
      if (e.path().filename().string().rfind("autosave-unreadable-", 0) == 0) found.push_back(e.path());
    }
    return found;
  }
};

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The drawing area, frame included, and the palette: what a resume brings back.
std::vector<int> drawing(const RunResult& r) {
  std::vector<int> v;
  if (!r.screenshot) return v;
  for (int y = k_area_top; y <= k_area_bottom; ++y) {
    for (int x = k_area_left; x <= k_area_right; ++x) v.push_back(r.screenshot->pixel(x, y));
  }
  for (const auto& c : r.screenshot->palette) v.insert(v.end(), c.begin(), c.end());
  return v;
}

bool resumed(const RunResult& r) { return r.out.find("quorlith: resuming ") != std::string::npos; }

TEST(Autosave, a_run_that_did_not_end_by_the_quit_prompt_resumes_as_one_undo_step) {
  const Kept kept;
  const RunResult fresh = run_script(after_title());
  const RunResult first = run_script(k_drawing, kept.args());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(kept.marker(), "closed");
  ASSERT_TRUE(fs::exists(kept.file("autosave.png")));
  ASSERT_NE(drawing(first), drawing(fresh));

  const RunResult again = run_script(after_title(), kept.args());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(resumed(again)) << again.out;
  EXPECT_EQ(drawing(again), drawing(first));
  EXPECT_EQ(state_int(again, "MX"), state_int(first, "MX"));
  EXPECT_EQ(state_int(again, "MY"), state_int(first, "MY"));

  // A script's close is a user closing the window: the drawing is kept too.
  const Kept closing;
  ASSERT_EQ(run_script(k_drawing + "close\n", closing.args()).status, 0);
  EXPECT_EQ(closing.marker(), "closed");
  EXPECT_EQ(drawing(run_script(after_title(), closing.args())), drawing(first));

  // Ctrl+Z gives the fresh start back, and that is what is kept then.
  const RunResult undone = run_script(after_title() + key("Ctrl+Z"), kept.args());
  EXPECT_TRUE(resumed(undone));
  EXPECT_EQ(drawing(undone), drawing(fresh));
  const RunResult after_undo = run_script(after_title(), kept.args());
  EXPECT_EQ(drawing(after_undo), drawing(fresh));
}

TEST(Autosave, a_run_closed_during_the_title_leaves_the_autosave_for_the_next_start) {
  const Kept kept;
  const RunResult first = run_script(k_drawing, kept.args());
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string before = bytes_of(kept.file("autosave.png"));

  // Closed before the drawing was resumed: no failure, and the drawing is still there.
  const RunResult closed = run_script("wait 200ms\nclose\n", kept.args());
  EXPECT_EQ(closed.status, 0) << closed.err;
  EXPECT_NE(closed.err.find("was not resumed: the program ended first"), std::string::npos) << closed.err;
  EXPECT_EQ(bytes_of(kept.file("autosave.png")), before);
  EXPECT_EQ(kept.marker(), "closed");

  const RunResult again = run_script(after_title(), kept.args());
  EXPECT_TRUE(resumed(again)) << again.out;
  EXPECT_EQ(drawing(again), drawing(first));
}

TEST(Autosave, after_the_quit_prompts_yes_the_next_start_is_fresh_and_resume_brings_the_drawing_back) {
  const Kept kept;
  const RunResult fresh = run_script(after_title());
  const RunResult drawn = run_script(k_drawing);
  const RunResult quit = run_script(k_drawing + k_quit, kept.args());
  ASSERT_EQ(quit.status, 0) << quit.err;
  EXPECT_EQ(kept.marker(), "quit");

  const RunResult next = run_script(after_title(), kept.args());
  EXPECT_FALSE(resumed(next)) << next.out;
  EXPECT_EQ(drawing(next), drawing(fresh));
  EXPECT_EQ(kept.marker(), "fresh");

  // The fresh run kept nothing of its own, so the quit run's drawing is still there to ask for.
  const RunResult back = run_script(after_title(), kept.args({"--resume"}));
  EXPECT_TRUE(resumed(back)) << back.out << back.err;
  EXPECT_EQ(drawing(back), drawing(drawn));
}

TEST(Autosave, new_starts_fresh_and_only_an_autosave_dir_makes_a_headless_run_keep_its_drawing) {
  const Kept kept;
  const RunResult fresh = run_script(after_title());
  ASSERT_EQ(run_script(k_drawing, kept.args()).status, 0);

  const RunResult started_fresh = run_script(after_title(), kept.args({"--new"}));
  EXPECT_FALSE(resumed(started_fresh));
  EXPECT_EQ(drawing(started_fresh), drawing(fresh));
  // A run that kept nothing of its own leaves nothing to resume either.
  EXPECT_EQ(drawing(run_script(after_title(), kept.args())), drawing(fresh));

  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"--no-autosave"}}) {
    const RunResult r = run_script(k_drawing, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(fs::exists(r.file(".state"))) << "with " << args.size() << " options";
  }
  EXPECT_EQ(run_binary({"--headless", "--script", "x", "--no-autosave", "--autosave-dir", "d"}).status, 2);
  EXPECT_EQ(run_binary({"--headless", "--script", "x", "--new", "--resume"}).status, 2);
}

TEST(Autosave, a_kept_file_that_cannot_be_read_is_set_aside_and_reported_and_the_run_starts_fresh) {
  const RunResult fresh = run_script(after_title());
  const RunResult drawn = run_script(k_drawing);
  std::string good;
  {
    const Kept source;
    run_script(k_drawing, source.args());
    good = bytes_of(source.file("autosave.png"));
  }
  ASSERT_GT(good.size(), 1000u);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"cut short", good.substr(0, good.size() / 2)},
      {"not a picture", "these are not the bytes of a PNG"},
      {"a picture without its session", bytes_of(drawn.file(".final.png"))},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    const Kept kept;
    fs::create_directories(kept.dir());
    write_bytes(kept.file("autosave.png"), c.bytes);
    write_bytes(kept.file("last-run"), "running\n");
    const RunResult r = run_script(after_title(), kept.args());
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_FALSE(resumed(r)) << c.what;
    EXPECT_EQ(drawing(r), drawing(fresh)) << c.what;
    EXPECT_NE(r.err.find("cannot be read"), std::string::npos) << c.what << ": " << r.err;
    const std::vector<fs::path> aside = kept.set_aside();
    ASSERT_EQ(aside.size(), 1u) << c.what;
    EXPECT_EQ(bytes_of(aside[0]), c.bytes) << c.what;
    EXPECT_NE(r.err.find(aside[0].filename().string()), std::string::npos) << c.what;
  }

  // With the one before it still sound, that one is resumed.
  const Kept kept;
  fs::create_directories(kept.dir());
  write_bytes(kept.file("autosave.png"), good.substr(0, 100));
  write_bytes(kept.file("autosave-previous.png"), good);
  write_bytes(kept.file("last-run"), "running\n");
  const RunResult r = run_script(after_title(), kept.args());
  EXPECT_TRUE(resumed(r)) << r.err;
  EXPECT_EQ(drawing(r), drawing(drawn));
  EXPECT_EQ(kept.set_aside().size(), 1u);
}

TEST(Autosave, each_write_keeps_the_one_before_it) {
  const Kept kept;
  const RunResult first = run_script(k_drawing, kept.args());
  const RunResult second = run_script(after_title() + drag(150, 100, 200, 150), kept.args());
  ASSERT_TRUE(resumed(second));
  ASSERT_NE(drawing(first), drawing(second));
  // Without the newest file (a crash between the two renames), the one before it is found.
  ASSERT_TRUE(fs::exists(kept.file("autosave-previous.png")));
  fs::remove(kept.file("autosave.png"));
  const RunResult third = run_script(after_title(), kept.args());
  EXPECT_TRUE(resumed(third));
  EXPECT_EQ(drawing(third), drawing(first));
}

TEST(Autosave, a_second_run_at_the_same_time_keeps_nothing_and_says_so) {
  const Kept kept;
  fs::create_directories(kept.dir());
  const int fd = ::open(kept.file("lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const RunResult r = run_script(k_drawing, kept.args());
  ::close(fd);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("another Quorlith"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(kept.file("autosave.png")));
}

}  // namespace
}  // namespace e2e
