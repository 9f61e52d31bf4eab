// A press on the top strip: the font, size or vector dialog of its box, and the font chosen.
#include "dialogs/strip_dialogs.h"

#include "dialogs/font_dialogs.h"
#include "dialogs/text_vector.h"
#include "fonts/fonts.h"
#include "globals/globals.h"
#include "platform/machine/pc.h"
#include "workspace/top_strip.h"

namespace dialogs {

void get_font_info(int16_t h, int16_t v) {
  const platform::InPhase dialog(platform::Phase::dialog);
  (void)v;  // only the x position selects a box
  auto& core = globals::core;
  using workspace::StripBox;
  // Inside the boxes only: their borders and the gaps open nothing.
  switch (workspace::strip_box_at(h)) {
    case StripBox::sizes:
      core.size = get_font_size(core.size);
      fonts::set_font(core.font1, core.size);
      break;
    case StripBox::vectors:
      // The dialog's own font, font 3 at size 8, stays current.
      get_vector();
      break;
    case StripBox::fonts: {
      // A cancelled dialog keeps the font number, so font1 is always one set_font knows; the
      // dialog's last sample font then stays current.
      const int16_t font = fonttype();
      if (font > -1) {
        core.font1 = font;
        fonts::set_font(core.font1, core.size);
      }
      break;
    }
    case StripBox::patterns:
    case StripBox::colors:
    case StripBox::none: break;  // nothing here
  }
}

}  // namespace dialogs
