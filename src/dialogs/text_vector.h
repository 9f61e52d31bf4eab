// The text vector dialog: the direction in which font text is written.
#pragma once

namespace dialogs {

// Arrows set the direction's two components, Home resets it to (1, 0), Enter or Esc keeps it.
// Leaves that direction, font 3 at size 8 and the null fill mask current.
void get_vector();

}  // namespace dialogs
