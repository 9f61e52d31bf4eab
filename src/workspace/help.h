// The help pages: function keys, mouse, keyboard.
#pragma once

namespace workspace {

void helpbox();

}  // namespace workspace
