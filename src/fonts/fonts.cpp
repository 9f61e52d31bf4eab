// Font registration at start-up and selection of a font by number and size.
#include "fonts/fonts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/key_codes.h"
#include "toolbox/sound.h"

namespace fonts {

namespace {

using platform::_outtext;
using platform::_settextcolor;

// The typed directory must leave room for "\\*.FON" and the terminator in its 260 characters.
constexpr std::size_t k_max_directory = 253;

// _fontinfo's type of a vector font.
constexpr int16_t k_vector_type = 1;

// Moves the text position one cell back, wrapping to the end of the previous row.
void erase_last_echo() {
  platform::rccoord at = platform::_gettextposition();
  int16_t row = at.row, col = at.col;
  if (col > 1) {
    --col;
  } else if (row > 1) {
    --row;
    col = platform::k_text_cols;
  }
  platform::_settextposition(row, col);
  _outtext(" ");
  platform::_settextposition(row, col);
}

// One line from the keyboard, echoed at the text position. Backspace edits, Enter ends the line
// and, like any console echo, moves to the start of the next row; extended keys are not text.
// A character past the limit is refused with a warble.
std::string read_line() {
  std::string line;
  for (;;) {
    int c = platform::getch();
    if (c == toolbox::key::enter) {
      _outtext("\n");
      return line;
    }
    if (c == 0) {
      platform::getch();  // the scan code of an extended key
    } else if (c == toolbox::key::backspace) {
      if (!line.empty()) {
        line.pop_back();
        erase_last_echo();
      }
    } else if (line.size() >= k_max_directory) {
      toolbox::warble(1);
    } else {
      line.push_back(static_cast<char>(c));
      char echo[2] = {static_cast<char>(c), 0};
      _outtext(echo);
    }
  }
}

}  // namespace

uint8_t regfonts2() {
  if (platform::_registerfonts("*.FON") > 0) return 1;
  // The bundled faces, before the user is troubled with a question.
  const std::string bundled = platform::bundled_font_directory();
  if (!bundled.empty() && platform::_registerfonts((bundled + "\\*.FON").c_str()) > 0) return 1;

  _settextcolor(12);
  _outtext("\n Please Enter the full path where *.FON files are located:\n ");
  _settextcolor(1);
  _outtext(">> ");
  char fondir[260] = {};
  std::string typed = read_line();
  std::memcpy(fondir, typed.data(), typed.size());
  std::strcat(fondir, "\\*.FON");
  int16_t fontnum = platform::_registerfonts(fondir);
  if (fontnum <= 0) {
    _outtext("Error: Sorry, unable to register fonts");
    return 0;
  }
  char temp[50];
  std::snprintf(temp, sizeof temp, "\n%d Graphics character fonts read.\n", fontnum);
  _settextcolor(9);
  _outtext(temp);
  platform::getch();
  _settextcolor(15);
  return 1;
}

uint8_t set_font(int16_t font, int16_t size) {
  char list[20] = {};
  if (font >= 1 && static_cast<std::size_t>(font) <= k_faces.size()) {
    std::strcpy(list, "t'");
    std::strcat(list, k_faces[static_cast<std::size_t>(font - 1)]);
    std::strcat(list, "'");
  } else {
    _outtext("Cant set that font identifier\n Press A key...");
    platform::getch();
  }
  if (size >= 1 && static_cast<std::size_t>(size) <= k_sizes.size()) {
    std::strcat(list, k_sizes[static_cast<std::size_t>(size - 1)]);
  } else {
    _outtext(" Font size must be in the range 1..10\n Press A Key...");
    platform::getch();
  }
  if (platform::_setfont(list) >= 0) {
    platform::_getfontinfo(&globals::core.font_info);
    return 1;
  }
  char message[64];
  std::snprintf(message, sizeof message, "Can't set font %s\n Press A Key...", list);
  _outtext(message);
  platform::getch();
  return 0;
}

int16_t tallest_font_height() {
  // The height of the last size part, past its "h".
  const auto tallest_size = static_cast<int16_t>(std::atoi(k_sizes.back() + 1));
  int16_t tallest = 0;
  platform::_fontinfo info;
  for (int n = 1; n <= INT16_MAX; ++n) {
    char option[16];
    std::snprintf(option, sizeof option, "n%d", n);
    if (platform::_setfont(option) < 0) break;  // past the last registered font
    platform::_getfontinfo(&info);
    tallest = std::max(tallest, info.type == k_vector_type ? tallest_size : info.pixheight);
  }
  return tallest;
}

}  // namespace fonts
