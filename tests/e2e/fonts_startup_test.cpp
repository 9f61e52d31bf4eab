// Scripted runs of the real program's font start-up: fonts from the current directory, from the
// bundled directory, and from a directory typed at the prompt; failure B; an overlong line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

fs::path bundled_dir() { return fs::path(QUORLITH_BINARY).parent_path() / "fonts"; }

struct FontRun {
  int status = -1;
  std::optional<e2e::Json> state;
  std::string audio;
};

// A scratch directory that the run's working directory is made in, so that files can be put
// there first (the harness starts every run in an empty one).
class FontsStartup : public ::testing::Test {
 protected:
  fs::path root_;
  fs::path cwd_;
  fs::path empty_;

  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("quorlith-e2e-fonts-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    cwd_ = root_ / "run";
    empty_ = root_ / "empty";
    fs::create_directories(cwd_);
    fs::create_directories(empty_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the binary headless in cwd_ on `script`; the bundled directory is `fonts` (--fonts), or
  // the binary's own when `fonts` is empty.
  FontRun run(const std::string& script, const fs::path& fonts,
              const fs::path& binary = QUORLITH_BINARY) {
    {
      std::ofstream(cwd_ / ".script.txt") << script;
    }
    std::string cmd = "cd '" + cwd_.string() + "' && env -u DISPLAY SDL_VIDEODRIVER=dummy " +
                      "SDL_AUDIODRIVER=dummy '" + binary.string() +
                      "' --headless --script .script.txt --seed 1 --state .final.json " +
                      "--audio-log .audio.txt" +
                      (fonts.empty() ? std::string() : " --fonts '" + fonts.string() + "'") +
                      " </dev/null >.stdout 2>.stderr";
    int raw = std::system(cmd.c_str());
    FontRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream state(cwd_ / ".final.json");
    std::stringstream text;
    text << state.rdbuf();
    r.state = e2e::parse_json(text.str());
    std::ifstream audio(cwd_ / ".audio.txt");
    std::stringstream a;
    a << audio.rdbuf();
    r.audio = a.str();
    return r;
  }

  // A directory holding only the Roman face, so that every font request ends up there.
  fs::path roman_only(const std::string& name) {
    fs::path d = root_ / name;
    fs::create_directories(d);
    fs::copy_file(bundled_dir() / "ROMAN.FON", d / "ROMAN.FON");
    return d;
  }
};

std::string face_of(const FontRun& r) {
  if (!r.state || r.state->type != e2e::Json::Type::object) return "(no state)";
  const e2e::Json& f = (*r.state)["font"];
  return f.is_null() ? "(none)" : f["face"].string;
}

TEST_F(FontsStartup, fonts_in_the_current_directory_are_used_without_a_prompt) {
  fs::copy_file(bundled_dir() / "ROMAN.FON", cwd_ / "roman.fon");
  FontRun r = run("wait 3s\n", empty_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(face_of(r), "Roman");
}

TEST_F(FontsStartup, the_bundled_fonts_are_used_when_the_current_directory_has_none) {
  FontRun r = run("wait 3s\n", bundled_dir());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(face_of(r), "(none)");
  EXPECT_NE(face_of(r), "(no state)");
}

TEST_F(FontsStartup, an_installed_tree_finds_its_fonts_under_its_own_prefix_wherever_it_is) {
  const fs::path prefix = root_ / "moved-prefix";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share" / "quorlith");
  fs::copy_file(QUORLITH_BINARY, prefix / "bin" / "quorlith");
  fs::copy(bundled_dir(), prefix / "share" / "quorlith" / "fonts", fs::copy_options::recursive);
  FontRun r = run("wait 3s\n", fs::path(), prefix / "bin" / "quorlith");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(face_of(r), "(none)");
  EXPECT_NE(face_of(r), "(no state)");
}

TEST_F(FontsStartup, a_typed_directory_with_fonts_lets_start_up_go_on_after_a_key) {
  fs::path dir = roman_only("typed");
  FontRun r = run("type \"" + dir.string() + "\"\nkey Enter\nwait idle\nkey Space\nwait 3s\n", empty_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(face_of(r), "Roman");  // set_font ran: start-up passed the count message
}

TEST_F(FontsStartup, start_up_waits_for_the_key_after_the_count_message) {
  fs::path dir = roman_only("typed");
  FontRun r = run("type \"" + dir.string() + "\"\nkey Enter\nwait idle\n", empty_);
  EXPECT_EQ(r.status, 0);            // switched off while waiting
  EXPECT_EQ(face_of(r), "(none)");   // no font was selected yet
}

TEST_F(FontsStartup, a_typed_directory_without_fonts_ends_with_failure_b) {
  FontRun r = run("type \"" + empty_.string() + "\"\nkey Enter\nwait idle\nkey Space\nwait idle\n", empty_);
  EXPECT_EQ(r.status, 1);
}

TEST_F(FontsStartup, an_overlong_line_keeps_its_first_253_characters_and_warbles) {
  fs::path dir = roman_only("long");
  std::string typed = dir.string() + std::string(253 - dir.string().size(), '/');
  FontRun r = run("type \"" + typed + "EXTRA\"\nkey Enter\nwait idle\nkey Space\nwait 3s\n", empty_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(face_of(r), "Roman");
  // One warble (its first tone near 500 Hz) for each of the five refused characters.
  int warbles = 0;
  for (std::size_t at = r.audio.find(" 500.0"); at != std::string::npos; at = r.audio.find(" 500.0", at + 1))
    ++warbles;
  EXPECT_EQ(warbles, 5) << r.audio;
}

}  // namespace
