// The harness's own pieces that tests rely on: the JSON reader and golden image comparison.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness.h"

namespace e2e {
namespace {

TEST(HarnessJson, reads_nested_values_in_order_with_escapes) {
  std::optional<Json> j = parse_json(R"( {"a": [1, -2.5, true, null], "b": {"c": "x\"y\\z\u0041"}, "e": []} )");
  ASSERT_TRUE(j);
  EXPECT_EQ(j->object.size(), 3u);
  EXPECT_EQ(j->object[0].first, "a");
  EXPECT_EQ((*j)["a"][0].as_int(), 1);
  EXPECT_EQ((*j)["a"][1].number, -2.5);
  EXPECT_TRUE((*j)["a"][2].boolean);
  EXPECT_TRUE((*j)["a"][3].is_null());
  EXPECT_EQ((*j)["b"]["c"].string, "x\"y\\zA");
  EXPECT_TRUE((*j)["e"].array.empty());
  EXPECT_FALSE(j->has("missing"));
  // An absent name reads as null, just like the literal null in "a", so is_null() alone cannot
  // tell the two apart.
  EXPECT_TRUE((*j)["missing"].is_null());
}

TEST(HarnessJson, refuses_text_that_is_not_json) {
  for (const char* bad : {"", "{", "{\"a\" 1}", "[1,]", "[1] 2", "\"open", "tru", "{a: 1}"}) {
    // Fresh for each text, so that a message left by an earlier one cannot satisfy the check
    // below.
    std::string error;
    EXPECT_FALSE(parse_json(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

class GoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("quorlith-golden-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A scene.png left under the same seed and test name would serve as the reference, and each
    // test's first comparison must find none.
    std::filesystem::remove_all(dir_);
    shot_.width = 8;
    shot_.height = 4;
    // One palette index per pixel, row by row: 8 * 4 = 32.
    shot_.indices.assign(32, 0);
    shot_.palette.assign(16, {0, 0, 0});
    shot_.palette[15] = {255, 255, 255};
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  Screenshot shot_;
};

TEST_F(GoldenTest, missing_reference_is_written_as_a_candidate_and_fails) {
  EXPECT_FALSE(compare_golden("scene", shot_, dir_));
  ASSERT_TRUE(std::filesystem::exists(dir_ / "scene.png"));
  EXPECT_TRUE(compare_golden("scene", shot_, dir_));
}

TEST_F(GoldenTest, mismatch_counts_differing_pixels_and_writes_the_actual_screen) {
  ASSERT_FALSE(compare_golden("scene", shot_, dir_));  // the candidate
  Screenshot changed = shot_;
  changed.indices[3] = 15;
  // Index 30 is column 6 of row 3 (3 * 8 + 6); index 3 above is column 3 of row 0.
  changed.indices[30] = 4;
  ::testing::AssertionResult r = compare_golden("scene", changed, dir_);
  EXPECT_FALSE(r);
  EXPECT_THAT(r.message(), ::testing::HasSubstr("2 pixels differ"));
  std::optional<Screenshot> actual = read_png(dir_ / "scene-ACTUAL.png");
  ASSERT_TRUE(actual);
  EXPECT_EQ(actual->pixel(3, 0), 15);
  EXPECT_EQ(actual->count(4), 1);
  // The bounds are inclusive: row 0 has 8 pixels, and the one set to 15 leaves 7.
  EXPECT_EQ(actual->count(0, 0, 0, 7, 0), 7);
  // The same palette indices in different colours still match: comparison is by index.
  Screenshot recoloured = shot_;
  recoloured.palette[0] = {1, 2, 3};
  EXPECT_TRUE(compare_golden("scene", recoloured, dir_));
  // The mismatch above left this file, so the matching comparison must have removed it.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "scene-ACTUAL.png"));
}

}  // namespace
}  // namespace e2e
