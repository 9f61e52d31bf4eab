// The program's font start-up: registration with the directory prompt, and set_font's option
// strings, messages and font_info.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "globals/globals.h"
#include "font_support.h"
#include "fonts/fonts.h"
#include "platform/machine/pc.h"

namespace fonts_test {
namespace {

using platform::_gettextcolor;

// Text mode, so that what the program prints is captured as text.
class FontStartup : public FontMachine {
 protected:
  std::string printed;

  void SetUp() override {
    FontMachine::SetUp();
    platform::_setvideomode(platform::_DEFAULTMODE);
    machine_->text_out = [this](std::string_view s) { printed += s; };
    std::filesystem::current_path(scratch_);  // no fonts here
    globals::core = globals::Core{};
  }
  void type(const std::string& s) {
    for (char c : s) machine_->console.push_char(static_cast<uint8_t>(c));
  }
  std::string fonts_dir() {
    std::filesystem::create_directories(scratch_ / "fonts");
    write_bytes(scratch_ / "fonts" / "A.FON",
                fontgen::write_fon({fontgen::write_fnt(raster_face("A", 8)),
                                    fontgen::write_fnt(raster_face("A", 12))}, "A", "F"));
    return (scratch_ / "fonts").string();
  }
};

constexpr const char* k_prompt = "\n Please Enter the full path where *.FON files are located:\n >> ";

TEST_F(FontStartup, fonts_in_the_current_directory_register_without_a_word) {
  std::filesystem::copy_file(std::filesystem::path(bundled_dir()) / "HELV.FON", scratch_ / "helv.fon");
  type("x");
  EXPECT_NE(fonts::regfonts2(), 0);
  EXPECT_EQ(fonts().faces.size(), 10u);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(machine_->console.bytes.size(), 1u);  // no key was awaited
}

TEST_F(FontStartup, the_bundled_directory_is_tried_before_the_user_is_asked) {
  machine_->font_directory = bundled_dir();
  EXPECT_NE(fonts::regfonts2(), 0);
  EXPECT_EQ(fonts().faces.size(), 33u);
  EXPECT_EQ(printed, "");
}

TEST_F(FontStartup, a_typed_directory_with_fonts_is_registered_and_counted) {
  machine_->font_directory = (scratch_ / "empty").string();
  std::string dir = fonts_dir();
  type("zz\b\b");  // typed and rubbed out again
  machine_->console.push_extended(platform::scan::left);  // not text
  type(dir + "\rkx");
  EXPECT_NE(fonts::regfonts2(), 0);
  EXPECT_EQ(fonts().faces.size(), 2u);
  // Enter is echoed as the end of the line, so the count stands apart below it.
  EXPECT_EQ(printed, k_prompt + std::string("zz") + " " + " " + dir +
                         "\n\n2 Graphics character fonts read.\n");
  ASSERT_EQ(machine_->console.bytes.size(), 1u);  // one key was awaited after the count
  EXPECT_EQ(machine_->console.bytes.front(), 'x');
  EXPECT_EQ(_gettextcolor(), 15);
}

TEST_F(FontStartup, a_typed_directory_ending_in_a_separator_is_used_as_typed) {
  type(fonts_dir() + "\\\rk");
  EXPECT_NE(fonts::regfonts2(), 0);
  EXPECT_EQ(fonts().faces.size(), 2u);
}

TEST_F(FontStartup, a_typed_directory_without_fonts_fails_without_waiting) {
  type((scratch_ / "nothing").string() + "\rk");
  EXPECT_EQ(fonts::regfonts2(), 0);
  EXPECT_TRUE(fonts().faces.empty());
  // The typed line ends with its echoed Enter; the error starts the next row.
  EXPECT_TRUE(printed.ends_with("nothing\nError: Sorry, unable to register fonts")) << printed;
  EXPECT_EQ(_gettextcolor(), 1);
  EXPECT_EQ(machine_->console.bytes.size(), 1u);
}

TEST_F(FontStartup, an_overlong_line_is_refused_past_253_characters_with_a_warble) {
  std::string dir = fonts_dir() + "/";  // a path that still names the fonts when padded
  std::string padded = dir + std::string(253 - dir.size(), '/');
  type(padded + "TOOLONG\r" + "k");
  int tones = 0;
  machine_->tone_listener = [&](const platform::ToneChange&) { ++tones; };
  EXPECT_NE(fonts::regfonts2(), 0);
  EXPECT_EQ(fonts().faces.size(), 2u);
  EXPECT_EQ(printed.substr(std::strlen(k_prompt), 253), padded);  // the extra was not echoed
  EXPECT_GT(tones, 0);  // the refusal sounded
}

// ---- set_font ---------------------------------------------------------------------------

TEST_F(FontStartup, set_font_builds_the_option_string_of_its_tables) {
  struct Case {
    int16_t font, size;
    const char* options;
  };
  const Case cases[] = {{3, 8, "t'tms rmn'h30w24b"}, {2, 5, "t'helv'h18w22b"},
                        {6, 10, "t'roman'h42w35b"},  {1, 1, "t'courier'h4w3b"},
                        {13, 4, "t'vgasys'h15w12b"}, {11, 7, "t'vgafix'h25w20b"}};
  for (const Case& c : cases) {
    printed.clear();
    type("k");
    EXPECT_EQ(fonts::set_font(c.font, c.size), 0);  // nothing registered: refused
    EXPECT_EQ(printed, "Can't set font " + std::string(c.options) + "\n Press A Key...");
    EXPECT_TRUE(machine_->console.bytes.empty());
  }
}

TEST_F(FontStartup, set_font_outside_its_tables_says_so_and_goes_on_without_that_part) {
  type("kk");
  EXPECT_EQ(fonts::set_font(4, 11), 0);
  EXPECT_EQ(printed, " Font size must be in the range 1..10\n Press A Key..."
                     "Can't set font t'modern'\n Press A Key...");
  printed.clear();
  type("kk");
  EXPECT_EQ(fonts::set_font(0, 2), 0);
  EXPECT_EQ(printed, "Cant set that font identifier\n Press A key..."
                     "Can't set font h10w8b\n Press A Key...");
  // With fonts registered the rest of the string still selects one.
  ASSERT_GT(register_bundled(), 0);
  printed.clear();
  type("k");
  EXPECT_EQ(fonts::set_font(4, 11), 1);
  EXPECT_STREQ(globals::core.font_info.facename, "Modern");
  EXPECT_EQ(printed, " Font size must be in the range 1..10\n Press A Key...");
}

TEST_F(FontStartup, font_info_is_refreshed_on_success_only) {
  ASSERT_GT(register_bundled(), 0);
  EXPECT_EQ(fonts::set_font(3, 8), 1);
  EXPECT_STREQ(globals::core.font_info.facename, "Tms Rmn");
  EXPECT_EQ(globals::core.font_info.pixheight, 30);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(fonts::set_font(5, 5), 1);
  EXPECT_STREQ(globals::core.font_info.facename, "Script");
  EXPECT_EQ(globals::core.font_info.pixheight, 18);
  EXPECT_EQ(globals::core.font_info.avgwidth, 22);
  platform::_unregisterfonts();
  type("k");
  EXPECT_EQ(fonts::set_font(2, 5), 0);
  EXPECT_STREQ(globals::core.font_info.facename, "Script");  // kept
}

}  // namespace
}  // namespace fonts_test
