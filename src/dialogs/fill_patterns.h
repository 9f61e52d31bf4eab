// The fill pattern editor: five new random 8x8 patterns, one of them chosen with the arrow keys.
#pragma once

namespace dialogs {

// Renews fillmask_table; Enter sets ipick to the framed pattern and fill mode on, Esc turns fill
// mode off and keeps ipick. Returns with the screen restored, the colour of entry, solid fills,
// font 3 at size 8 and the view origin at the screen's top left.
void get_fillmask();

}  // namespace dialogs
