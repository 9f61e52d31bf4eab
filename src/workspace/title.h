// The title animation: " Quorlith" sliding across the top band while the palette walks.
#pragma once

namespace workspace {

void scroll_intro();

}  // namespace workspace
