// The quit prompt: a grey box in the middle of the screen asking "Y or N", with the screen under
// it saved and put back on no.
#include "app/quit_prompt.h"

#include "globals/globals.h"
#include "fonts/fonts.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"
#include "workspace/tool_column.h"

namespace app {

namespace {

using globals::buffers;
using globals::core;

// The box, which is also the rectangle saved under it.
constexpr int16_t k_left = 200, k_top = 200, k_right = 600, k_bottom = 250;
// Palette value given to index 0 on yes: every channel 42 of 63.
constexpr uint32_t k_grey = 0x2A2A2A;

void draw_prompt_box() {
  platform::_setcolor(7);
  platform::_rectangle(platform::_GFILLINTERIOR, k_left, k_top, k_right, k_bottom);
  platform::_setcolor(15);
  platform::_rectangle(platform::_GBORDER, 205, 205, 595, 245);
  fonts::set_font(3, 5);
  platform::_setcolor(1);
  platform::_moveto(215, 215);
  // Across, whatever direction the user chose for text, so that it stays in the box.
  const platform::xycoord direction = platform::_setgtextvector(1, 0);
  platform::_outgtext("You Loathsome Wretch. Press Y or N");
  platform::_setgtextvector(direction.xcoord, direction.ycoord);
}

}  // namespace

uint8_t quit_prompt(globals::Tool type) {
  const platform::InPhase prompt(platform::Phase::prompt);
  platform::_setvieworg(0, 0);
  platform::_getvideoconfig(&core.video_config);
  platform::_setfillmask(nullptr);
  toolbox::mouse_hide();
  platform::_getimage(k_left, k_top, k_right, k_bottom, buffers.screen_buffer);
  draw_prompt_box();
  workspace::update_shapebox(globals::Tool::quit);

  for (;;) {
    // Single bytes: an extended key's 0 is refused, then its scan code is tested as a character.
    const int ch = platform::getch();
    if (ch == 'y' || ch == 'Y') {
      // The box stays and the cursor stays hidden: the program is ending.
      platform::_setbkcolor(k_grey);
      toolbox::siren(2);
      return 1;
    }
    if (ch == 'n' || ch == 'N') {
      platform::_putimage(k_left, k_top, buffers.screen_buffer, platform::_GPSET);
      workspace::update_shapebox(type);
      toolbox::mouse_show();
      return 0;
    }
    toolbox::warble(1);
  }
}

}  // namespace app
