// Hostile files and odd paths given to the real program: each refused with its reason and its
// status, in bounded memory, never waited on, with outside text escaped on the terminal and the
// drawing left as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "app/globals_table.h"
#include "harness.h"
#include "hostile_files.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Every run here is bounded: one that would hang is stopped and fails; its peak memory is measured.
Process bounded() {
  Process p;
  p.stop_after_s = 60;
  p.measure_peak_rss = true;
  return p;
}
constexpr long k_peak_rss_limit_kb = 100 * 1024;

// Memory is measured on the program as it is shipped: under the sanitizers every byte has its
// shadow and freed blocks are held back for a while.
bool sanitized() { return std::string(QUORLITH_BINARY) == QUORLITH_ASAN_BINARY; }
void expect_small_peak(const RunResult& r, const std::string& what) {
  if (sanitized()) return;
  EXPECT_GT(r.peak_rss_kb, 0) << what << ": not measured";
  EXPECT_LT(r.peak_rss_kb, k_peak_rss_limit_kb) << what;
}

// Nothing a terminal would act on: every byte printable ASCII or a line end.
bool terminal_safe(const std::string& text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c != '\n' && (u < 0x20 || u >= 0x7F)) return false;
  }
  return true;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file of `size` bytes that takes no room on the disk.
void make_sparse(const fs::path& path, uint64_t size) {
  write_bytes(path, "");
  fs::resize_file(path, size);
}

// A drawing saved by Quorlith, made once.
const std::string& saved_drawing() {
  static const std::string bytes = [] {
    RunResult r = run_script(after_title() + pick(12) + "move 300 200\npress left\nwait 2t\nmove 350 260\nwait 2t\n"
                             "release left\nwait idle\nkey Ctrl+S\nwait idle\n",
                             {"--save-dir", "saves"});
    for (const auto& e : fs::directory_iterator(r.file("saves"))) return read_bytes(e.path());
    return std::string();
  }();
  return bytes;
}

// The saved drawing with `change` made to its session.
template <typename Change>
std::string changed_session(Change change) {
  std::optional<hostile::Session> s = hostile::take_apart(saved_drawing());
  if (!s) return {};
  change(*s);
  return hostile::put_together(*s);
}

void expect_same_screen(const RunResult& expected, const RunResult& r, const std::string& what) {
  ASSERT_TRUE(expected.screenshot && r.screenshot) << what;
  EXPECT_EQ(differing(*expected.screenshot, *r.screenshot), 0) << what;
  EXPECT_EQ(expected.screenshot->palette, r.screenshot->palette) << what;
}

// ---- hostile files to open ----------------------------------------------------------------------

constexpr const char* k_escapes = "\x1b]0;OWNED\x07\x1b[2J";
constexpr const char* k_escapes_shown = "\\x1b]0;OWNED\\x07\\x1b[2J";

struct HostileFile {
  std::string what;
  std::string name;       // where it is made in the run's directory
  std::string bytes;      // its contents, unless `make` makes it
  void (*make)(const fs::path&) = nullptr;
  std::string message;    // on standard error
};

TEST(HostileFiles, each_is_refused_with_its_reason_in_bounded_memory_and_the_drawing_stays) {
  ASSERT_FALSE(saved_drawing().empty());
  const uint64_t gib = uint64_t{1} << 30;
  const HostileFile cases[] = {
      {"a 10x10 picture whose data inflates to 16 GiB", "bomb.png", hostile::zero_png(10, 10, 16 * gib), nullptr,
       "it is damaged (its picture data inflates beyond what its header promises)"},
      {"a picture with one byte more than its rows", "one_more.png", hostile::zero_png(10, 10, 111), nullptr,
       "inflates beyond what its header promises"},
      {"a FIFO", "pipe.png", "", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "not a regular file"},
      {"a device", "", "", nullptr, "cannot open /dev/zero: not a regular file"},
      {"a file over 100 MB, refused by its size", "big.png", "",
       [](const fs::path& p) { make_sparse(p, uint64_t{200} << 20); }, "larger than 100 MB (209715200 bytes)"},
      {"escape bytes in its name", std::string("x") + k_escapes + ".png", "plain text\n", nullptr,
       std::string("/x") + k_escapes_shown + ".png: it is not a PNG file"},
      {"escape bytes in a global's name", "unknown.png",
       changed_session([](hostile::Session& s) { s.globals.front().name = k_escapes; }), nullptr,
       std::string("unknown global \"") + k_escapes_shown + "\""},
      {"a global given twice", "twice.png",
       changed_session([](hostile::Session& s) { s.globals.push_back(s.globals.front()); }), nullptr,
       "global \"" + hostile::take_apart(saved_drawing())->globals.front().name + "\" appears twice"},
  };
  const RunResult plain = run_script(after_title());
  for (const HostileFile& c : cases) {
    auto dir = make_run_dir();
    const fs::path path = c.name.empty() ? fs::path("/dev/zero") : *dir / c.name;
    if (c.make != nullptr) c.make(path);
    else if (!c.name.empty()) write_bytes(path, c.bytes);
    RunResult r = run_script(after_title(), {"--open", path.string()}, bounded());
    EXPECT_FALSE(r.stopped) << c.what << ": it hung";
    EXPECT_EQ(r.status, 4) << c.what;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.what;
    EXPECT_TRUE(terminal_safe(r.err)) << c.what << ": " << r.err;
    expect_small_peak(r, c.what);
    expect_same_screen(plain, r, c.what);
  }
}

TEST(HostileFiles, a_picture_whose_data_inflates_to_exactly_its_rows_opens) {
  auto dir = make_run_dir();
  write_bytes(*dir / "exact.png", hostile::zero_png(10, 10, 110));
  RunResult r = run_script(after_title(), {"--open", (*dir / "exact.png").string()}, bounded());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// Every global whose range is narrower than the bytes that carry it, set one past the range in a
// saved session: each is refused by name, and the drawing stays.
TEST(HostileFiles, every_global_past_its_range_is_refused_by_name) {
  ASSERT_FALSE(saved_drawing().empty());
  struct Case {
    std::string name;
    std::string file;
  };
  std::vector<Case> cases;
  for (const app::Global& g : app::globals_table()) {
    const size_t bytes = app::bytes_of(g.width);
    const bool is_signed = g.width == app::Width::s8 || g.width == app::Width::s16;
    const int64_t least = is_signed ? -(int64_t{1} << (8 * bytes - 1)) : 0;
    const int64_t most = is_signed ? (int64_t{1} << (8 * bytes - 1)) - 1 : (int64_t{1} << (8 * bytes)) - 1;
    int64_t past = 0;
    if (g.hi < most) past = g.hi + 1;
    else if (g.lo > least) past = g.lo - 1;
    else continue;
    const std::string file = changed_session([&](hostile::Session& s) {
      hostile::Global* found = s.find(g.name);
      if (found == nullptr) return;
      for (size_t i = 0; i < bytes; ++i) found->values[i] = static_cast<char>(static_cast<uint64_t>(past) >> (8 * i));
    });
    if (hostile::take_apart(file)->find(g.name) != nullptr) cases.push_back({g.name, file});
  }
  ASSERT_GT(cases.size(), 10u);
  const RunResult plain = run_script(after_title());
  // The runs are independent: side by side, in groups.
  std::vector<std::future<RunResult>> runs;
  for (const Case& c : cases) {
    runs.push_back(std::async(std::launch::async, [&c] {
      auto dir = make_run_dir();
      write_bytes(*dir / "past.png", c.file);
      return run_script(after_title(), {"--open", (*dir / "past.png").string()}, bounded());
    }));
    if (runs.size() % 8 == 0) runs[runs.size() - 8].wait();
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    RunResult r = runs[i].get();
    EXPECT_EQ(r.status, 4) << cases[i].name;
    EXPECT_THAT(r.err, HasSubstr("global \"" + cases[i].name + "\" is out of range")) << cases[i].name;
    expect_same_screen(plain, r, cases[i].name);
  }
}

// ---- hostile scripts ----------------------------------------------------------------------------

struct HostileScript {
  const char* what;
  void (*make)(const fs::path&);
  std::string script;     // a device's path when `make` is null
  int status;
  std::string message;
};

TEST(HostileScripts, each_is_refused_before_anything_runs_or_taken_as_meant) {
  const HostileScript cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "", 2,
       "cannot read the script: not a regular file"},
      {"a device that never ends", nullptr, "/dev/zero", 2, "/dev/zero: cannot read the script: not a regular file"},
      {"random bytes without end", nullptr, "/dev/urandom", 2, "cannot read the script: not a regular file"},
      {"a script over 100 MB, refused by its size", [](const fs::path& p) { make_sparse(p, uint64_t{101} << 20); },
       "", 2, "cannot read the script: larger than 100 MB (105906176 bytes)"},
      {"a script that starts with a UTF-8 byte-order mark",
       [](const fs::path& p) { write_bytes(p, "\xEF\xBB\xBFwait 1s\nkey r\nwait 100ms\n"); }, "", 0, ""},
  };
  for (const HostileScript& c : cases) {
    auto dir = make_run_dir();
    const fs::path path = c.make != nullptr ? *dir / "s.txt" : fs::path(c.script);
    if (c.make != nullptr) c.make(path);
    RunResult r = run_binary_in(dir, {"--headless", "--script", path.string(), "--state", "st.json"}, bounded());
    EXPECT_FALSE(r.stopped) << c.what << ": it hung";
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    if (!c.message.empty()) EXPECT_THAT(r.err, HasSubstr(c.message)) << c.what;
    else EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.exists("st.json"), c.status == 0) << c.what;
    expect_small_peak(r, c.what);
  }
}

// A long script costs a few tens of bytes an event: the difference between a run of a million
// events and a run of a few is what they are held in.
TEST(HostileScripts, an_event_costs_a_few_tens_of_bytes_held) {
  if (sanitized()) GTEST_SKIP() << "memory is measured on the program as it is shipped";
  constexpr int k_events = 1000000;
  auto dir = make_run_dir();
  {
    std::ofstream out(*dir / "long.txt", std::ios::binary);
    for (int i = 0; i < k_events; ++i) out << "move " << i % 640 << " " << i % 480 << "\n";
  }
  write_bytes(*dir / "short.txt", "move 1 1\n");
  RunResult small = run_binary_in(dir, {"--headless", "--script", "short.txt"}, bounded());
  RunResult large = run_binary_in(dir, {"--headless", "--script", "long.txt"}, bounded());
  ASSERT_EQ(small.status, 0) << small.err;
  ASSERT_EQ(large.status, 0) << large.err;
  const double bytes_an_event = static_cast<double>(large.peak_rss_kb - small.peak_rss_kb) * 1024 / k_events;
  EXPECT_LT(bytes_an_event, 40.0);
}

// ---- reasons that tell the truth ----------------------------------------------------------------

// A save happens in the main loop, once the title has ended.
constexpr const char* k_save = "wait 1s\nkey r\nwait idle\nkey Ctrl+S\nwait idle\n";

struct Reason {
  const char* what;
  void (*prepare)(const fs::path& dir);
  std::string script;
  std::vector<std::string> args;
  int status;
  std::string message;
  Process process = bounded();
};

Process with_full_disk() {
  Process p = bounded();
  // As on a full disk, the record's first block cannot be written (the message still can).
  p.max_file_bytes = 100;
  return p;
}

TEST(Reasons, each_failure_says_what_really_happened) {
  auto dangling = [](const fs::path& dir) { fs::create_symlink("nowhere", dir / "gone"); };
  auto a_file = [](const fs::path& dir) { write_bytes(dir / "gone", "x"); };
  const Reason cases[] = {
      {"the input record on a full disk", nullptr, "wait 1s\nmove 1 1\nwait 1s\nmove 2 2\nwait 1s\nkey Ctrl+F7\nwait 100ms\n",
       {"--capture-dir", "caps"}, 3,
       "cannot write the input record into caps: File too large", with_full_disk()},
      {"a dangling symbolic link as the capture directory", dangling, "wait 1s\nkey Ctrl+F5\nwait 100ms\n",
       {"--capture-dir", "gone"}, 3,
       "cannot write the screenshot into gone: a broken symbolic link to nowhere"},
      {"a dangling symbolic link as the save directory", dangling, k_save,
       {"--save-dir", "gone"}, 4, "cannot save into gone: a broken symbolic link to nowhere"},
      {"a file as the capture directory", a_file, "wait 1s\nkey Ctrl+F5\nwait 100ms\n", {"--capture-dir", "gone"}, 3,
       "cannot write the screenshot into gone: Not a directory"},
      {"a file as the save directory", a_file, k_save, {"--save-dir", "gone"}, 4,
       "cannot save into gone: Not a directory"},
      {"an empty save directory", nullptr, "wait 1s\n", {"--save-dir", ""}, 2, "empty value for --save-dir"},
      {"an empty capture directory", nullptr, "wait 1s\n", {"--capture-dir", ""}, 2, "empty value for --capture-dir"},
      {"an empty file to open", nullptr, "wait 1s\n", {"--open", ""}, 2, "empty value for --open"},
      {"two files to open", nullptr, "wait 1s\n", {"--open", "a.png", "--open", "b.png"}, 2,
       "--open given twice (a run takes one)"},
  };
  for (const Reason& c : cases) {
    auto dir = make_run_dir();
    write_bytes(*dir / "s.txt", c.script);
    if (c.prepare != nullptr) c.prepare(*dir);
    std::vector<std::string> args = {"--headless", "--script", "s.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run_binary_in(dir, args, c.process);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.what;
    EXPECT_THAT(r.err, Not(HasSubstr("File exists"))) << c.what;
  }
}

// ---- outside text on the terminal ---------------------------------------------------------------

struct OutsideText {
  const char* what;
  std::string script;
  std::vector<std::string> args;
  std::string shown;  // how the message shows the outside text
};

TEST(OutsideText, every_message_that_carries_it_escapes_its_control_bytes) {
  const std::string name = std::string("n") + k_escapes;
  const std::string shown = std::string("n") + k_escapes_shown;
  const OutsideText cases[] = {
      {"a file to open", "wait 1s\n", {"--open", name}, "cannot open " + shown + ": No such file or directory"},
      {"a save directory", k_save, {"--save-dir", name + "/x"},
       "cannot save into " + shown + "/x: "},
      {"a capture directory", "wait 1s\nkey Ctrl+F5\nwait 100ms\n", {"--capture-dir", name + "/x"},
       "cannot write the screenshot into " + shown + "/x: "},
      {"a video", "wait 1s\n", {"--video", name + "/x.gif"}, "cannot record the video " + shown + "/x.gif: "},
      {"a screenshot", "wait 1s\n", {"--screenshot", name + "/x.png"}, "cannot write the screenshot " + shown + "/x.png: "},
      {"a font directory", "wait 1s\n", {"--fonts", name}, "font directory " + shown + ": "},
      {"a script", "", {"--script", name}, shown + ":1: unknown command \"x\""},
  };
  for (const OutsideText& c : cases) {
    auto dir = make_run_dir();
    write_bytes(*dir / "s.txt", c.script);
    // Something in the way of the directories, so that they cannot be made.
    write_bytes(*dir / name, "x");
    std::vector<std::string> args = {"--headless"};
    if (!c.script.empty()) args.insert(args.end(), {"--script", "s.txt"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.what == std::string("a file to open")) fs::remove(*dir / name);
    RunResult r = run_binary_in(dir, args, bounded());
    EXPECT_THAT(r.err, HasSubstr(c.shown)) << c.what;
    EXPECT_TRUE(terminal_safe(r.err)) << c.what << ": " << r.err;
  }
}

// The replay notes of the input record name the opened file: a name cannot end the comment and
// slip a command into the record.
TEST(OutsideText, a_file_name_in_the_input_record_stays_in_its_comment) {
  auto dir = make_run_dir();
  write_bytes(*dir / "s.txt", "wait 1s\nkey Ctrl+F7\nwait 100ms\n");
  RunResult r = run_binary_in(dir, {"--headless", "--script", "s.txt", "--capture-dir", "caps", "--open",
                                    "a\nscreenshot owned.png\n"},
                              bounded());
  std::string record;
  for (const auto& e : fs::directory_iterator(r.file("caps"))) record = read_bytes(e.path());
  ASSERT_THAT(record, HasSubstr("# Recorded with --open a\\x0ascreenshot owned.png\\x0a: replay with it."));
  EXPECT_THAT(record, Not(HasSubstr("\nscreenshot")));
}

}  // namespace
}  // namespace e2e
