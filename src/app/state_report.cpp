// The program's globals as JSON values, keyed by their own names, for the state file.
#include "app/state_report.h"

#include <cstdio>
#include <string>

#include "app/loop.h"
#include "globals/globals.h"
#include "palette/palette.h"

namespace app {

namespace {

using globals::core;

std::string num(long long v) { return std::to_string(v); }

template <typename Array>
std::string array_of(const Array& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ",";
    out += num(static_cast<long long>(values[i]));
  }
  return out + "]";
}

std::string text(const char* s) {
  std::string out = "\"";
  for (const char* p = s; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') out += '\\';
    if (c < 0x20 || c >= 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string video_config_of(const platform::videoconfig& c) {
  return "{\"numxpixels\": " + num(c.numxpixels) + ", \"numypixels\": " + num(c.numypixels) +
         ", \"numtextrows\": " + num(c.numtextrows) + ", \"numcolors\": " + num(c.numcolors) + "}";
}

std::string font_info_of(const platform::_fontinfo& f) {
  return "{\"type\": " + num(f.type) + ", \"ascent\": " + num(f.ascent) + ", \"pixwidth\": " +
         num(f.pixwidth) + ", \"pixheight\": " + num(f.pixheight) + ", \"avgwidth\": " +
         num(f.avgwidth) + ", \"filename\": " + text(f.filename) + ", \"facename\": " +
         text(f.facename) + "}";
}

}  // namespace

std::vector<platform::StateEntry> state_report() {
  const auto& walk = palette::state;
  return {
      {"XSCREEN", num(core.XSCREEN)},
      {"YSCREEN", num(core.YSCREEN)},
      {"MX", num(core.MX)},
      {"MY", num(core.MY)},
      {"size", num(core.size)},
      {"font1", num(core.font1)},
      {"ipick", num(core.ipick)},
      {"fill_on", num(core.fill_on)},
      {"bshape", num(core.bshape)},
      {"bsize", num(core.bsize)},
      {"clearscreen", num(core.clearscreen)},
      {"soundon", num(core.soundon)},
      {"mirror_on", num(core.mirror_on)},
      {"scroll_flag", num(core.scroll_flag)},
      {"oldcolor", num(core.oldcolor)},
      {"border", num(core.border)},
      {"mtype", num(core.mtype)},
      {"saved_linestyle", num(core.saved_linestyle)},
      {"draw_color", num(core.draw_color)},
      {"color_used", array_of(core.color_used)},
      {"fillmask_table", array_of(core.fillmask_table)},
      {"video_config", video_config_of(core.video_config)},
      {"font_info", font_info_of(core.font_info)},
      {"r", num(walk.r)},
      {"g", num(walk.g)},
      {"b", num(walk.b)},
      {"c_array", array_of(walk.c_array)},
      {"c_array3", array_of(palette::c_array3)},
      {"type", num(static_cast<int16_t>(loop.type))},
      {"oldtype", num(static_cast<int16_t>(loop.oldtype))},
      {"esc_flag", num(loop.esc_flag)},
  };
}

void register_state_report() { platform::machine().program_state = state_report; }

}  // namespace app
