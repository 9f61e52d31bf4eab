// The program: start-up checks and set-up in order, the main loop's passes, and shut-down.
//
// Sections: failure messages; start-up; one pass of the main loop; quorlith_main.
#include "app/quorlith.h"

#include <cstdio>

#include "app/commands.h"
#include "app/globals_snapshot.h"
#include "app/loop.h"
#include "app/program_state.h"
#include "globals/globals.h"
#include "app/quit_prompt.h"
#include "app/state_report.h"
#include "dialogs/fill_patterns.h"
#include "dialogs/strip_dialogs.h"
#include "fonts/fonts.h"
#include "palette/palette.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"
#include "tools/shape_tools.h"
#include "tools/text_tool.h"
#include "workspace/color_bar.h"
#include "workspace/layout.h"
#include "workspace/title.h"
#include "workspace/tool_column.h"
#include "workspace/top_strip.h"

namespace app {

namespace {

using globals::core;
using globals::Tool;
using workspace::k_area_bottom;
using workspace::k_area_left;
using workspace::k_area_top;

// ---- failure messages ---------------------------------------------------------------------

constexpr const char* k_no_vga = " This program requires at least VGA video capabilities. Sorry";
constexpr const char* k_no_fonts =
    " \n Sorry, unable to register character font files.\n\t       Try the font directory of an "
    "installed copy of this program\n\t       if there is one. Otherwise the *.FON files should "
    "be in\n\t       the directory where you are running this program from.";
constexpr const char* k_no_mouse = " This program requires a two-button compatible mouse. Sorry.";

constexpr int k_failed = 1;

// ---- start-up -----------------------------------------------------------------------------

enum class StartUp { ready, no_fonts, no_mouse };

// Everything from the VGA note to the font menu, once the graphics mode has been granted.
StartUp start_up() {
  platform::_outtext(" VGA card detected.\n ");
  platform::_getvideoconfig(&core.video_config);

  if (!fonts::regfonts2()) return StartUp::no_fonts;
  platform::_outtext("Font information registered.\n");
  tools::size_char_buffer();
  fonts::set_font(3, 8);

  if (!toolbox::reset_mouse()) return StartUp::no_mouse;
  platform::_outtext("Two-button mouse detected.");

  platform::srand(static_cast<uint32_t>(platform::time() & 0xFFFF));
  auto& walk = palette::state;
  walk.r = static_cast<int16_t>(platform::rand() % 64 + 1);
  walk.g = static_cast<int16_t>(platform::rand() % 64 + 1);
  walk.b = static_cast<int16_t>(platform::rand() % 64 + 1);
  core.saved_linestyle = platform::_getlinestyle();
  core.color_used.fill(0);
  toolbox::note(660, 3);

  platform::_clearscreen(0);
  workspace::mouse_adjust();
  platform::_setcolor(15);
  workspace::draw_screen();

  platform::_setcolor(12);
  fonts::set_font(3, 8);
  workspace::scroll_intro();  // leaves the key that ended it for the first pass

  workspace::set_cad_logorg();
  toolbox::mouse_show();
  // Colour 9 stays current after the strip: tools draw in it until a colour is picked.
  platform::_setcolor(9);
  workspace::font_menu();
  platform::_setvieworg(core.MX, core.MY);
  return StartUp::ready;
}

// ---- one pass of the main loop ------------------------------------------------------------

void show_readout() {
  char temp[90];
  std::snprintf(temp, sizeof temp, "(%d, %d)", loop.h - core.MX, core.MY - loop.v);
  const int16_t row = static_cast<int16_t>(core.video_config.numtextrows - 1);
  platform::_settextcolor(9);
  platform::_settextposition(row, 22);
  platform::_outtext("             ");
  platform::_settextposition(row, 22);
  platform::_outtext(temp);
  // Right of the tool column and not above the conditional-off area's top, where a drawing
  // press hides the cursor.
  if (loop.h >= k_area_left && loop.v >= workspace::k_condoff_top) toolbox::mouse_show();
}

void pick_colors() {
  if (loop.lb != 0 && loop.v > k_area_bottom) {
    platform::_setvieworg(0, 0);
    core.draw_color = workspace::getcolor(loop.h);
    if (core.draw_color != 0) platform::_setcolor(core.draw_color);
  } else if (loop.rb != 0 && loop.v > k_area_bottom) {
    platform::_setvieworg(0, 0);
    core.border = workspace::getbordercolor();
    platform::_setvieworg(0, 0);
    platform::_setlinestyle(core.saved_linestyle);
    workspace::draw_frame(platform::_GBORDER, workspace::k_area_frame);
    platform::_setcolor(core.draw_color);
    workspace::set_cad_logorg();
  }
}

// The Patterns box. The shape box is redrawn as after Alt-F1, so that the preview of tools 4 and
// 5 shows the pattern just chosen, not the one from before.
void open_fill_pattern_editor() {
  dialogs::get_fillmask();
  const int16_t color = platform::_getcolor();
  workspace::update_shapebox(loop.type);
  platform::_setcolor(color);
  workspace::set_cad_logorg();
}

void main_loop_pass() {
  platform::safe_point();
  loop.oldtype = loop.type;
  loop.oldh = loop.h;
  loop.oldv = loop.v;
  toolbox::mouse_status(&loop.lb, &loop.rb, &loop.h, &loop.v);

  if (loop.h != loop.oldh || loop.v != loop.oldv) show_readout();
  if (platform::kbhit()) loop.type = select_style(loop.type);
  if (loop.type != Tool::quit) loop.oldtype = loop.type;

  const int16_t h = loop.h, v = loop.v;
  // Left to right, stopping early: inXscreen also sets the logical origin.
  if (loop.lb != 0 && h >= k_area_left && v >= k_area_top && workspace::inXscreen(h, v)) {
    tools::drawing_press(loop.type, h, v, loop.lb);
  }
  pick_colors();
  if (loop.rb != 0 && workspace::inXscreen(h, v)) workspace::reset_quorlith(h, v);
  if ((loop.rb != 0 || loop.lb != 0) && workspace::on_tool_column(h, v)) {
    loop.type = workspace::get_shape(h, v);
  }
  if ((loop.lb != 0 || loop.rb != 0) && workspace::on_strip_dialogs(h, v)) dialogs::get_font_info(h, v);
  if (loop.lb != 0 && workspace::on_patterns_box(h, v)) open_fill_pattern_editor();
  if (loop.type == Tool::quit) {
    loop.esc_flag = quit_prompt(loop.oldtype);
    loop.type = loop.oldtype;
  }
}

void shut_down() {
  platform::_unregisterfonts();
  platform::_setvideomode(platform::_DEFAULTMODE);
}

}  // namespace

// ---- quorlith_main ------------------------------------------------------------------------

int quorlith_main() {
  // A fresh program image: every global at its initial value.
  reset_program_state();
  register_state_report();
  register_globals_snapshot();

  if (platform::_setvideomode(platform::_MAXRESMODE) == 0) {
    platform::_outtext(k_no_vga);
    return k_failed;
  }
  StartUp started = StartUp::ready;
  try {
    switch (started = start_up()) {
      case StartUp::no_fonts:
        // The message stays on the graphics screen until a key is pressed.
        platform::_settextcolor(12);
        platform::_outtext(k_no_fonts);
        platform::getch();
        return k_failed;
      case StartUp::no_mouse:
        platform::_setvideomode(platform::_DEFAULTMODE);
        platform::_outtext(k_no_mouse);
        return k_failed;
      case StartUp::ready: break;
    }
    while (loop.esc_flag == 0) main_loop_pass();
  } catch (const platform::WindowClosed&) {
    // Closing the window ends the run like a confirmed quit, but a failed start stays a failure.
    if (started == StartUp::no_fonts) return k_failed;
  }
  shut_down();
  return 0;
}

}  // namespace app
