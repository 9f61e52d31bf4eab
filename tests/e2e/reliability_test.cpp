// Careless and hostile input seen from outside: bad options and scripts get a short, safe message;
// an output that cannot be written is reported with its reason and is left whole or absent, the
// target untouched; extreme script numbers run clean under the sanitizers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Nothing a terminal would act on: every byte printable ASCII or a line end.
bool terminal_safe(const std::string& text) {
  for (char c : text) {
    // Plain char may be signed, so a byte such as 0x9B could compare as negative; the cast gives
    // it its value from 0 to 255 before the range test.
    unsigned char u = static_cast<unsigned char>(c);
    // Only the line feed is let through below 0x20, so a tab or a carriage return fails as well,
    // and so do DEL and every byte of a multi-byte UTF-8 character.
    if (c != '\n' && (u < 0x20 || u >= 0x7F)) return false;
  }
  return true;
}

// Every entry below dir (name and kind), to show what a run left behind.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // Paths are taken relative to dir, and symlink_status reports a link as a link instead of
    // following it. Only names and kinds are recorded, so a file whose contents changed still
    // lists the same.
    names.push_back(e.path().lexically_relative(dir).string() + ":" +
                    std::to_string(static_cast<int>(e.symlink_status().type())));
  }
  // Directory iteration has no guaranteed order; without the sort, two listings of the same tree
  // could differ.
  std::sort(names.begin(), names.end());
  return names;
}

std::shared_ptr<const fs::path> dir_with_script(const std::string& script) {
  auto dir = make_run_dir();
  // Binary mode keeps control bytes and NULs as given. The unnamed stream closes at the end of
  // this statement, so the script is on disk before a caller starts the program.
  std::ofstream(*dir / "s.txt", std::ios::binary) << script;
  return dir;
}

// ---- bad input --------------------------------------------------------------------------------

struct BadInput {
  const char* name;
  std::string script;              // written to s.txt and run, unless empty
  std::vector<std::string> args;   // the command line otherwise (or in addition)
  int status;
  std::vector<std::string> words;  // expected on stderr
};

TEST(BadInput, is_refused_with_its_status_and_a_short_safe_message_naming_the_fault) {
  // The NUL row passes its length, 8, because a std::string built from the bare literal would stop
  // at the NUL and lose the "b" and the line end. The huge token is 10 << 20 digits, which is the
  // 10485760 bytes its message must report.
  const BadInput cases[] = {
      {"speed far below the least", "", {"--speed", "1e-20"}, 2, {"bad value \"1e-20\" for --speed", "0.01 to 100"}},
      {"speed just below the least", "", {"--speed", "0.009"}, 2, {"--speed"}},
      {"speed not a number", "", {"--speed", "nan"}, 2, {"--speed"}},
      {"wait number overflow", "wait 1e30s\n", {}, 2, {"s.txt:1: wait: bad number \"1e30\" in \"1e30s\""}},
      {"wait beyond a day", "wait 2s\nwait 1000000000s\n", {}, 2, {"s.txt:2: wait: \"1000000000s\" is longer than a day"}},
      {"move at the end of int", "move -2147483648 0\n", {}, 2, {"s.txt:1: bad number \"-2147483648\""}},
      {"mickeys near the ends of int", "mickeys -2147469888 947705977\n", {}, 2, {"bad number \"-2147469888\""}},
      {"control bytes", "fly\x1b]0;owned\x07\n", {}, 2, {"unknown command \"fly\\x1b]0;owned\\x07\""}},
      {"a NUL", std::string("key a\0b\n", 8), {}, 2, {"unknown key \"a\\x00b\""}},
      {"a huge token", "move 1 " + std::string(10 << 20, '7') + "\n", {}, 2, {"bad number \"777", "...\" (10485760 bytes)"}},
      {"a missing script", "", {"--headless", "--script", "missing.txt"}, 2,
       {"missing.txt: cannot read the script: No such file or directory"}},
      {"a directory as script", "", {"--headless", "--script", "."}, 2, {".: cannot read the script: Is a directory"}},
  };
  // Measured from the program itself, so the bound on message length below follows the usage text
  // when that text changes.
  const size_t usage_size = run_binary({"--help"}).out.size();
  for (const BadInput& c : cases) {
    auto dir = dir_with_script(c.script);
    std::vector<std::string> args = c.args;
    // A script row gets the options that run s.txt, put ahead of its own. It also asks for a state
    // file, so the absence of st.json afterwards shows that the script was refused before the run
    // reached its end.
    if (!c.script.empty()) args.insert(args.begin(), {"--headless", "--script", "s.txt", "--state", "st.json"});
    RunResult r = run_binary_in(dir, args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err.substr(0, 200);
    for (const std::string& w : c.words) EXPECT_THAT(r.err, HasSubstr(w)) << c.name;
    EXPECT_LT(r.err.size(), usage_size + 300) << c.name;  // the usage text at most, never the whole token
    EXPECT_TRUE(terminal_safe(r.err)) << c.name;
    EXPECT_FALSE(r.exists("st.json")) << c.name << ": nothing ran";
  }
}

TEST(BadInput, a_font_directory_that_cannot_serve_is_said_before_the_fall_back) {
  auto dir = dir_with_script("wait 3s\n");
  fs::create_directories(*dir / "empty");
  fs::create_directories(*dir / "damaged");
  // The name matches *.FON but the contents do not make a font, so this directory has to be turned
  // down for what the file holds, unlike "empty", where no name matches.
  std::ofstream(*dir / "damaged" / "BAD.FON") << "MZ and nothing a font file holds";
  std::ofstream(*dir / "a_file") << "x";
  const std::pair<const char*, const char*> cases[] = {
      {"missing", "font directory missing: No such file or directory"},
      {"a_file", "font directory a_file: Not a directory"},
      {"empty", "font directory empty: no usable *.FON file there"},
      {"damaged", "font directory damaged: no usable *.FON file there"},
  };
  for (const auto& [fonts, message] : cases) {
    RunResult r = run_binary_in(dir, {"--headless", "--script", "s.txt", "--fonts", fonts, "--state", "st.json"});
    EXPECT_EQ(r.status, 0) << fonts;
    EXPECT_THAT(r.err, HasSubstr(message)) << fonts;
    EXPECT_TRUE(r.exists("st.json")) << fonts << ": the run went on to the prompt";
  }
  // The counterpart to the four cases: with the fonts beside the binary, the same script must
  // leave standard error empty, so the messages above belong to the bad directories and not to
  // every run.
  RunResult good = run_binary_in(dir, {"--headless", "--script", "s.txt", "--fonts",
                                       (fs::path(QUORLITH_BINARY).parent_path() / "fonts").string()});
  EXPECT_EQ(good.err, "");
}

// ---- outputs ----------------------------------------------------------------------------------

TEST(Outputs, a_screenshot_target_that_cannot_take_it_stays_untouched_and_the_run_ends_3) {
  auto dir = dir_with_script("wait 2s\n");
  fs::create_directories(*dir / "a_dir");
  std::ofstream(*dir / "a_dir" / "kept.txt") << "kept";
  // Fatal if it fails, because without the pipe "a_pipe" would be an ordinary free name that the
  // screenshot could take. The pipe has no reader, so a program that simply opened it for writing
  // would block.
  ASSERT_EQ(::mkfifo((*dir / "a_pipe").c_str(), 0644), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"a_dir", "cannot write the screenshot a_dir: Is a directory"},
      {"no/such/dir.png", "cannot write the screenshot no/such/dir.png: No such file or directory"},
      {"a_pipe", "cannot write the screenshot a_pipe: not a regular file"},
  };
  for (const auto& [target, message] : cases) {
    // Taken anew for each case, since all three share one directory.
    const std::vector<std::string> before = listing(*dir);
    RunResult r = run_binary_in(dir, {"--headless", "--script", "s.txt", "--screenshot", target, "--state",
                                      "st.json", "--audio-log", "audio.txt"});
    EXPECT_EQ(r.status, 3) << target;
    EXPECT_THAT(r.err, HasSubstr(message)) << target;
    // The other outputs were still written, whole; nothing else appeared or went.
    EXPECT_TRUE(r.read_state("st.json")) << target;
    std::vector<std::string> after = listing(*dir);
    // Entries read "name:kind", so the colon makes "st.json:" match that exact name, while ".std"
    // covers the captured output streams. Anything else new, such as a leftover temporary file,
    // stays in the list and fails the comparison.
    std::erase_if(after, [](const std::string& n) {
      return n.starts_with("st.json:") || n.starts_with("audio.txt:") || n.starts_with(".std");
    });
    std::vector<std::string> expected = before;
    // From the second case on, the streams of the run before are already in the first listing, so
    // they are dropped from this side too.
    std::erase_if(expected, [](const std::string& n) { return n.starts_with(".std"); });
    EXPECT_EQ(after, expected) << target;
    // Both outputs must go before the next case: a stale st.json would satisfy its read_state
    // check, and would also stand in its "before" listing while being filtered out of "after".
    fs::remove(*dir / "st.json");
    fs::remove(*dir / "audio.txt");
  }
  // The listings compare no contents, so the file inside the target directory is read back here.
  std::ifstream kept(*dir / "a_dir" / "kept.txt");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(fs::is_fifo(*dir / "a_pipe"));
}

TEST(Outputs, a_script_screenshot_that_fails_is_said_at_once_and_the_run_goes_on_to_end_3) {
  // The messages file takes the name after the script was read: the screenshot keeps off it.
  RunResult r = run_script("wait 1s\nscreenshot m.txt\nwait 1s\nstate later.json\nwait 1s\n", {"--messages", "m.txt"});
  EXPECT_EQ(r.status, 3);
  EXPECT_THAT(r.err, HasSubstr(std::string("cannot write the screenshot m.txt: ") + "a file of that name exists"));
  EXPECT_FALSE(r.read_screenshot("m.txt")) << "the messages file stays as it was";
  // The failed screenshot changes the exit status but does not stop the script: the state command
  // after it and the outputs at the end still have to appear.
  EXPECT_TRUE(r.read_state("later.json"));
  EXPECT_TRUE(r.screenshot);
  EXPECT_TRUE(r.state);
}

TEST(Outputs, a_write_past_the_file_size_limit_leaves_no_cut_file) {
  // Five seconds of sound is 441 kB of samples; the other outputs are far smaller than the limit.
  Process limited;
  // The limit counts for each file by itself. At 441 kB for five seconds, the sound passes 100000
  // bytes after little more than one second, so the write fails partway and not at its start.
  limited.max_file_bytes = 100000;
  auto dir = dir_with_script("wait 5s\n");
  RunResult r = run_binary_in(dir, {"--headless", "--script", "s.txt", "--seed", "1", "--audio-out", "out.wav",
                                    "--screenshot", "shot.png", "--state", "st.json", "--audio-log", "audio.txt"},
                              limited);
  EXPECT_EQ(r.status, 3);
  EXPECT_THAT(r.err, HasSubstr("cannot write the sound file out.wav: File too large"));
  EXPECT_FALSE(r.exists("out.wav"));
  EXPECT_TRUE(r.read_screenshot("shot.png"));
  EXPECT_TRUE(r.read_state("st.json"));
  EXPECT_TRUE(r.exists("audio.txt"));
  std::vector<std::string> names = listing(*dir);
  // A partial sound file left under some other name would make seven, which the check for out.wav
  // alone would miss.
  EXPECT_EQ(names.size(), 6u) << ::testing::PrintToString(names);  // s.txt, .stdout, .stderr and the three
}

TEST(Outputs, help_names_the_status_of_an_output_that_could_not_be_written) {
  RunResult r = run_binary({"--help"});
  EXPECT_THAT(r.out, HasSubstr("3 when an output file could not be written"));
}

// ---- under the sanitizers ---------------------------------------------------------------------

TEST(Sanitized, the_mouse_at_the_ends_of_its_range_runs_clean) {
  if (std::string(QUORLITH_ASAN_BINARY).empty()) GTEST_SKIP() << "this build has no sanitized copy";
  Process sanitized;
  sanitized.binary = QUORLITH_ASAN_BINARY;
  std::string script = "wait 2s\n";
  // Each round jumps across the whole 16-bit range, a difference of 65535 that a signed 16-bit
  // value cannot hold. The mickeys of one round add up to 32766 across and -32769 down, so over
  // fifty rounds an unclamped sum would reach 1638300 and -1638450.
  for (int i = 0; i < 50; ++i) {
    script += "move -32768 32767\nmove 32767 -32768\nmickeys 32767 32767\nmickeys -32768 -32768\n"
              "mickeys 32767 -32768\nclick left -32768 -32768\nclick right 32767 32767\nwait 1t\n";
  }
  // 0.01 is the lowest speed the option accepts, so the extreme of that range is tried together
  // with the extremes of the mouse.
  RunResult r = run_script(script, {"--speed", "0.01"}, sanitized);
  EXPECT_EQ(r.status, 0);
  // Sanitizers report on standard error by default, so it has to be empty as well as the status 0.
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(r.state);
  // Numbers beyond what a command can mean are refused before anything runs.
  for (const char* s : {"mickeys -2147469888 947705977\n", "move -2147483648 0\n"}) {
    // The sanitized copy parses these too, so an overflow while reading the number would show up
    // as something other than a plain refusal.
    RunResult refused = run_script(s, {}, sanitized);
    EXPECT_EQ(refused.status, 2) << s;
    EXPECT_THAT(refused.err, HasSubstr("bad number")) << s;
  }
}

// ---- the random-input run ---------------------------------------------------------------------

TEST(Monkey, a_failing_seed_is_printed_with_the_command_that_replays_it_and_replays_the_same) {
  auto dir = make_run_dir();
  auto run_monkey = [&](const std::string& sub) {
    Process monkey;
    monkey.binary = QUORLITH_MONKEY;
    // /bin/false ignores its arguments and exits with 1, which makes every script fail at the exit
    // status, before any output file is looked for. Each call gets its own --dir, so the second
    // run does not overwrite the first one's files, which are kept because the runs failed.
    return run_binary_in(dir, {"--binary", "/bin/false", "--seed", "7", "--count", "2", "--events", "300",
                               "--dir", (*dir / sub).string()},
                         monkey);
  };
  RunResult first = run_monkey("first");
  EXPECT_EQ(first.status, 1);
  EXPECT_THAT(first.err, HasSubstr("monkey: seed 7 failed: exit status 1"));
  EXPECT_THAT(first.err, HasSubstr("monkey: seed 8 failed"));
  // Seed 8 is the second script, 7 + 1. The command must carry the event count as well, since the
  // seed alone does not fix how long the script is.
  EXPECT_THAT(first.err, HasSubstr("--binary /bin/false --seed 8 --count 1 --events 300"));
  EXPECT_THAT(first.out, HasSubstr("2 scripts from seed 7, 600 events"));
  RunResult again = run_monkey("again");
  std::ifstream a(*dir / "first" / "seed-8" / "script.txt"), b(*dir / "again" / "seed-8" / "script.txt");
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  const std::string script = sa.str();
  // One header line and 300 events of one line each. The generator ends about a third of its
  // scripts with an extra "close" line, and 301 holds because seed 8 draws none; a change to the
  // order or number of random draws can turn this into 302.
  EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 301);  // the replay line and the events
  // The header names the seed and the event count but not the directory, so the two scripts can
  // match byte for byte.
  EXPECT_EQ(script, sb.str());
}

}  // namespace
}  // namespace e2e
