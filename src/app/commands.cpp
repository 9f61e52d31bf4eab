// Keyboard commands: one waiting key carried out as one command (tool, toggle, line style, dialog,
// palette command, clearing the drawing area); every other key is refused with the warble.
#include "app/commands.h"

#include "app/globals.h"
#include "palette/palette.h"
#include "platform/graphics/graphics.h"
#include "toolbox/getkey.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"
#include "workspace/help.h"
#include "workspace/layout.h"
#include "workspace/title.h"
#include "workspace/tool_column.h"

namespace app {

namespace {

// Key codes as getkey answers them: the character, or the scan code x 256 of an extended key.
namespace key {
constexpr uint16_t esc = 0x1B;
constexpr uint16_t f1 = 0x3B00, f2 = 0x3C00, f3 = 0x3D00, f4 = 0x3E00, f5 = 0x3F00, f6 = 0x4000,
                   f8 = 0x4200, f9 = 0x4300;
constexpr uint16_t home = 0x4700, left = 0x4B00, right = 0x4D00, del = 0x5300;
constexpr uint16_t ctrl_f2 = 0x5F00, ctrl_f3 = 0x6000;
constexpr uint16_t alt_f1 = 0x6800, alt_f2 = 0x6900, alt_f3 = 0x6A00, alt_f4 = 0x6B00,
                   alt_f5 = 0x6C00, alt_f6 = 0x6D00, alt_f8 = 0x6F00, alt_f9 = 0x7000,
                   alt_f10 = 0x7100;
}  // namespace key

// The focus point's start value, the middle of the drawing area.
constexpr int16_t k_home_x = 369;
constexpr int16_t k_home_y = 242;

void toggle(uint8_t& flag) { flag = flag == 0 ? 1 : 0; }

// A key this screen has no command for, or one whose dialog is not there yet.
void refuse() { toolbox::warble(1); }

// Del: an empty drawing area, no colour marked as used, the focus point back home.
void clear_drawing_area() {
  core.color_used.fill(0);
  workspace::draw_grid();
  workspace::set_cad_logorg();
  toolbox::mouse_setpos(k_home_x, k_home_y);
  core.MX = k_home_x;
  core.MY = k_home_y;
  toolbox::mouse_show();
}

// F2: the title animation draws in screen coordinates; drawing goes on around the focus point.
void replay_title() {
  platform::_setvieworg(0, 0);
  workspace::scroll_intro();
  workspace::set_cad_logorg();
}

// Carries out the command of `k`; answers the tool code current afterwards.
int16_t run_command(uint16_t k, int16_t type, uint16_t linestyle) {
  switch (k) {
    case 'r': return 1;
    case 'e': return 2;
    case key::esc: return 3;
    case 'E': return 4;
    case 'R': return 5;
    case 'L': return 6;
    case 'g': return 7;
    case 'p': return 25;
    case 'f': return 99;
    case key::ctrl_f2: return 666;
    case key::ctrl_f3: return 667;
    case key::alt_f8: return 111;
    case key::alt_f2:
      // The remap prompt (getmaptype) is not built yet: refused, and tool 100 is not chosen.
      refuse();
      return type;
    case 'h':
    case 'H':
    case key::f1: workspace::helpbox(); return type;
    case 'x':
    case key::home:
      // The font dialog (fonttype) is not built yet.
      refuse();
      return type;
    case key::f2: replay_title(); return type;
    case key::f3: toggle(core.scroll_flag); return type;
    case key::f4: palette::remap_std_palette(); return type;
    case key::f5: palette::cycle_palette(); return type;
    case key::f6: toggle(core.mirror_on); return type;
    case key::f8: toggle(core.soundon); return type;
    case key::f9: toggle(core.clearscreen); return type;
    case 'l': platform::_setlinestyle(core.saved_linestyle); return type;
    case key::left:
      // Arithmetic on the mask, not a bit shift; 0 stays 0.
      if (linestyle > 0) platform::_setlinestyle(static_cast<uint16_t>(linestyle - 3));
      return type;
    case key::right: platform::_setlinestyle(static_cast<uint16_t>(linestyle + 3)); return type;
    case key::del: clear_drawing_area(); return type;
    case key::alt_f1:
      // The fill pattern editor (get_fillmask, after mouse_hide) is not built yet.
      refuse();
      return type;
    case key::alt_f3:
      // The custom colours dialog (remap_color for draw_color) is not built yet.
      refuse();
      return type;
    case key::alt_f4:
      platform::_setfillmask(&core.fillmask_table[static_cast<size_t>(core.ipick) * 8]);
      return type;
    case key::alt_f5: platform::_setfillmask(nullptr); return type;
    case key::alt_f6: toggle(core.fill_on); return type;
    case key::alt_f9: palette::cycle3(); return type;
    case key::alt_f10:
      // The brush shape dialog (get_brush_shape with bshape) is not built yet.
      refuse();
      return type;
    default: refuse(); return type;
  }
}

}  // namespace

int16_t select_style(int16_t type1) {
  const uint16_t linestyle = platform::_getlinestyle();
  const int16_t c = platform::_getcolor();
  const uint16_t k = toolbox::getkey();
  const int16_t type = run_command(k, type1, linestyle);
  workspace::update_shapebox(type);
  platform::_setcolor(c);
  return type;
}

}  // namespace app
