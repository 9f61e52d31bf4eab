// Capture files take a new name beside what is there and never replace a file.
#include "platform/host/new_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Checks how a capture reaches its final name in two steps. new_temporary_file hands back the path
// of a temporary file, the caller fills it, and place_new_file gives it the wanted name or the
// next free numbered one. Failure is an empty optional with the reason in error, and the temporary
// is gone whether placing succeeds or fails.
std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

class CaptureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // One of its own for each process and test: ctest runs the tests side by side.
    dir_ = fs::temp_directory_path() / ("quorlith_new_file_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so an earlier run may have left a directory of this name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(CaptureFile, a_taken_name_gets_the_next_number_and_the_old_files_stay) {
  write_text(dir_ / "shot.png", "first");
  write_text(dir_ / "shot-2.png", "second");
  std::string error;
  std::optional<std::string> temp = new_temporary_file(dir_.string(), "shot", ".png", error);
  ASSERT_TRUE(temp) << error;
  write_text(*temp, "third");
  std::optional<std::string> path = place_new_file(*temp, dir_.string(), "shot", ".png", error);
  ASSERT_TRUE(path) << error;
  // shot.png and shot-2.png are taken; numbering starts at 2, so 3 is the first free one.
  EXPECT_EQ(fs::path(*path).filename(), "shot-3.png");
  EXPECT_EQ(read_text(dir_ / "shot.png"), "first");
  EXPECT_EQ(read_text(dir_ / "shot-2.png"), "second");
  EXPECT_EQ(read_text(*path), "third");
  EXPECT_FALSE(fs::exists(*temp));
  // Two temporary files of one name at once (two recordings begun in the same second) differ.
  std::optional<std::string> a = new_temporary_file(dir_.string(), "rec", ".gif", error);
  std::optional<std::string> b = new_temporary_file(dir_.string(), "rec", ".gif", error);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
}

TEST_F(CaptureFile, a_directory_that_cannot_take_the_file_says_why_and_leaves_nothing) {
  // A regular file stands where a directory is needed, which blocks both creating a file in it and
  // making a directory below it.
  write_text(dir_ / "plain", "not a directory");
  std::string error;
  EXPECT_FALSE(new_temporary_file((dir_ / "plain").string(), "shot", ".png", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ensure_directory((dir_ / "plain" / "sub").string(), error));
  // Missing parents are created as well: neither "new" nor "sub" exists yet.
  EXPECT_TRUE(ensure_directory((dir_ / "new" / "sub").string(), error)) << error;
  EXPECT_TRUE(fs::is_directory(dir_ / "new" / "sub"));

  std::optional<std::string> temp = new_temporary_file(dir_.string(), "shot", ".png", error);
  ASSERT_TRUE(temp);
  // The failures above left their text here; clearing it shows that the next reason comes from
  // place_new_file.
  error.clear();
  EXPECT_FALSE(place_new_file(*temp, (dir_ / "missing").string(), "shot", ".png", error));
  EXPECT_FALSE(error.empty());
  // The temporary is removed on failure too, so the caller has nothing to clean up.
  EXPECT_FALSE(fs::exists(*temp));
}

}  // namespace
}  // namespace platform
