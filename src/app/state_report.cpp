// The program's globals by their own names, for the state file.
#include "app/state_report.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "app/loop.h"
#include "globals/globals.h"
#include "palette/palette.h"

namespace app {

namespace {

using globals::core;
using platform::StateValue;

StateValue num(int64_t v) { return StateValue::of_number(v); }

template <typename Array>
StateValue array_of(const Array& values) {
  std::vector<StateValue> items;
  for (const auto& v : values) items.push_back(num(static_cast<int64_t>(v)));
  return StateValue::of_list(std::move(items));
}

StateValue video_config_of(const platform::videoconfig& c) {
  return StateValue::of_record({{"numxpixels", num(c.numxpixels)},
                                {"numypixels", num(c.numypixels)},
                                {"numtextrows", num(c.numtextrows)},
                                {"numcolors", num(c.numcolors)}});
}

StateValue font_info_of(const platform::_fontinfo& f) {
  return StateValue::of_record({{"type", num(f.type)},
                                {"ascent", num(f.ascent)},
                                {"pixwidth", num(f.pixwidth)},
                                {"pixheight", num(f.pixheight)},
                                {"avgwidth", num(f.avgwidth)},
                                {"filename", StateValue::of_text(f.filename)},
                                {"facename", StateValue::of_text(f.facename)}});
}

}  // namespace

platform::StateReport state_report() {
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

void register_state_report() { platform::set_state_reporter(state_report); }

}  // namespace app
