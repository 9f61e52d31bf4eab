// Script pieces shared by the workspace scenarios: ending the title, clicks, held presses.
#pragma once

#include <string>

#include "harness.h"

namespace e2e::workspace {

// Lets the title sweep run a moment, then stops it with "r" (tool 1, already current).
inline std::string after_title() { return "wait 1s\nkey r\nwait 300ms\n"; }

inline std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// A short press of one button at (x, y), then a pause with the button up.
inline std::string click(int x, int y, const char* button = "left") {
  return std::string("click ") + button + " " + at(x, y) + "\nwait 50ms\n";
}

// A tool chosen by its button in the tool column.
inline std::string tool(int code) {
  switch (code) {
    case 1: return click(30, 70);
    case 2: return click(70, 70);
    case 6: return click(30, 120);
    case 8: return click(70, 120);
    case 5: return click(30, 160);
    case 4: return click(70, 160);
    case 25: return click(70, 210);
    default: return "";
  }
}

// A drawing colour picked in the colour bar (left press on swatch i).
inline std::string pick(int index) { return click(280 + 22 * index, 458); }

inline int state_int(const RunResult& r, const char* key) {
  return r.state ? (*r.state)[key].as_int() : -999;
}

}  // namespace e2e::workspace
