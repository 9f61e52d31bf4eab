// The top strip of five labelled boxes and the dispatch of a press on it.
#pragma once

#include <cstdint>

namespace dialogs {

int16_t font_menu();
void get_font_info(int16_t h, int16_t v);

}  // namespace dialogs
