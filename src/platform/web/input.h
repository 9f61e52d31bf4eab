// The page's input: browser key and pointer events into the mouse driver and the console
// keyboard (translated by browser_keys), and the host keys.
#pragma once

#include "platform/web/browser_keys.h"

namespace platform {
struct Machine;
}

namespace platform::web {

// One key press: the page's fullscreen, a host key (the window's: saves, undo, captures), or a
// named key or a character into the console.
void handle_key(const BrowserKey& k, Machine& m);
// The pointer at screen pixel (x, y), which may lie off the screen.
void handle_pointer(int x, int y, Machine& m);
// Browser button 0 (left) or 2 (right) at screen pixel (x, y).
void handle_button(int button, bool down, int x, int y, Machine& m);

}  // namespace platform::web
