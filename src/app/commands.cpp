// Keyboard commands: one waiting key carried out as one command (tool, toggle, line style, dialog,
// palette command, clearing the drawing area); every other key is refused with the warble.
#include "app/commands.h"

#include "dialogs/brush_shape.h"
#include "dialogs/custom_colors.h"
#include "dialogs/fill_patterns.h"
#include "dialogs/font_dialogs.h"
#include "globals/globals.h"
#include "palette/palette.h"
#include "platform/graphics/graphics.h"
#include "toolbox/getkey.h"
#include "toolbox/key_codes.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"
#include "tools/area_remap.h"
#include "workspace/help.h"
#include "workspace/layout.h"
#include "workspace/title.h"
#include "workspace/tool_column.h"

namespace app {

namespace {

using globals::core;
using globals::Tool;
namespace key = toolbox::key;

void toggle(uint8_t& flag) { flag = flag == 0 ? 1 : 0; }

// A key this screen has no command for.
void refuse() { toolbox::warble(1); }

// Del: an empty drawing area, no colour marked as used, the focus point back home.
void clear_drawing_area() {
  core.color_used.fill(0);
  workspace::draw_grid();
  workspace::set_cad_logorg();
  toolbox::mouse_setpos(workspace::k_home_x, workspace::k_home_y);
  core.MX = workspace::k_home_x;
  core.MY = workspace::k_home_y;
  toolbox::mouse_show();
}

// F2: the title animation draws in screen coordinates; drawing goes on around the focus point.
void replay_title() {
  platform::_setvieworg(0, 0);
  workspace::scroll_intro();
  workspace::set_cad_logorg();
}

// Carries out the command of `k`; answers the tool code current afterwards.
Tool run_command(uint16_t k, Tool type, uint16_t linestyle) {
  switch (k) {
    case 'r': return Tool::lined_rectangle;
    case 'e': return Tool::lined_ellipse;
    case key::esc: return Tool::quit;
    case 'E': return Tool::solid_ellipse;
    case 'R': return Tool::filled_rectangle;
    case 'L': return Tool::lines;
    case 'g': return Tool::no_tool;
    case 'p': return Tool::brush;
    case 'f': return Tool::flood_fill;
    case key::ctrl_f2: return Tool::arc;
    case key::ctrl_f3: return Tool::pie;
    case key::alt_f8: return Tool::spiral;
    case key::alt_f2:
      // The remap tool whatever the prompt answered: after Esc (-1) its presses change nothing.
      core.mtype = tools::getmaptype();
      return Tool::remap;
    case 'h':
    case 'H':
    case key::f1: workspace::helpbox(); return type;
    case 'x':
    case key::home:
      // Only a look at the faces: no font is applied and font1 stays.
      dialogs::fonttype();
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
      toolbox::mouse_hide();
      dialogs::get_fillmask();
      return type;
    case key::alt_f3: dialogs::remap_color(core.draw_color); return type;
    case key::alt_f4: globals::select_fill_mask(); return type;
    case key::alt_f5: platform::_setfillmask(nullptr); return type;
    case key::alt_f6: toggle(core.fill_on); return type;
    case key::alt_f9: palette::cycle3(); return type;
    case key::alt_f10: core.bshape = dialogs::get_brush_shape(core.bshape); return type;
    default: refuse(); return type;
  }
}

}  // namespace

Tool select_style(Tool type1) {
  const uint16_t linestyle = platform::_getlinestyle();
  const int16_t c = platform::_getcolor();
  const uint16_t k = toolbox::getkey();
  const Tool type = run_command(k, type1, linestyle);
  workspace::update_shapebox(type);
  platform::_setcolor(c);
  return type;
}

}  // namespace app
