// The pattern editor and the custom colours dialog write their labels left to right whatever
// text direction the user chose, so nothing lands outside the area they save and put back; the
// user's direction is there again afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_state.h"
#include "dialogs/custom_colors.h"
#include "dialogs/fill_patterns.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/machine.h"
#include "toolbox/getkey.h"

namespace {

using namespace platform;

class DialogTextDirection : public ::testing::Test {
 protected:
  Machine machine_;
  MachineBinding binding_{machine_};

  DialogTextDirection() {
    app::reset_program_state();
    toolbox::getkey_state.mouse_flag = 1;  // a driver was found earlier in the run
    _setvideomode(_MAXRESMODE);
    _registerfonts((std::string(QUORLITH_FONT_DIR) + "/*.FON").c_str());
  }
  ~DialogTextDirection() override {
    _unregisterfonts();
    app::reset_program_state();
  }
};

TEST_F(DialogTextDirection, both_dialogs_restore_the_whole_screen_and_the_direction_for_every_vector) {
  const std::vector<xycoord> vectors = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (const char* dialog : {"patterns", "colours"}) {
    for (const xycoord& v : vectors) {
      SCOPED_TRACE(std::string(dialog) + " " + std::to_string(v.xcoord) + "," + std::to_string(v.ycoord));
      _setcolor(6);
      _rectangle(_GFILLINTERIOR, 0, 0, 639, 479);
      _setgtextvector(v.xcoord, v.ycoord);
      machine_.console.push_char(27);  // Esc closes at once
      if (std::string(dialog) == "patterns") {
        dialogs::get_fillmask();
      } else {
        dialogs::remap_color(3);
      }
      int changed = 0;
      for (uint8_t index : machine_.graphics.fb.pixels) changed += index != 6;
      EXPECT_EQ(changed, 0);
      const xycoord now = _setgtextvector(0, 0);
      EXPECT_EQ(now.xcoord, v.xcoord);
      EXPECT_EQ(now.ycoord, v.ycoord);
    }
  }
}

}  // namespace
