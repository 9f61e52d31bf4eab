// Script pieces shared by the keyboard, help and quit scenarios: warbles, state files, screens.
#pragma once

#include <string>
#include <vector>

#include "harness.h"

namespace e2e::commands {

// The title animation runs until a key is waiting; that key is the first command.
inline constexpr const char* k_start = "wait 1s\n";
// Shapes are drawn in colour 9 until a colour is picked.
inline constexpr int k_start_color = 9;

inline bool near_hz(double hz, double target) { return hz > target - 5.0 && hz < target + 5.0; }

// Warbles in the audio log: the four tones 500, 2000, 1000, 750 Hz in a row, then silence.
inline int count_warbles(const std::vector<AudioEntry>& audio) {
  int n = 0;
  for (size_t i = 0; i + 4 < audio.size(); ++i) {
    if (near_hz(audio[i].hz, 500) && near_hz(audio[i + 1].hz, 2000) &&
        near_hz(audio[i + 2].hz, 1000) && near_hz(audio[i + 3].hz, 750) && audio[i + 4].hz == 0.0)
      ++n;
  }
  return n;
}

// The state file named `name`, or an empty object when it is missing.
inline Json state_of(const RunResult& r, const std::string& name) {
  std::optional<Json> s = r.read_state(name);
  EXPECT_TRUE(s) << name << " missing; stderr: " << r.err;
  return s ? *s : Json{};
}

// A script screenshot, or an empty one (every comparison fails) when it is missing.
inline Screenshot shot_of(const RunResult& r, const std::string& name) {
  std::optional<Screenshot> s = r.read_screenshot(name);
  EXPECT_TRUE(s) << name << " missing; stderr: " << r.err;
  return s ? *s : Screenshot{};
}

// Pixels whose palette index differs between a and b in the rectangle (corners inclusive).
inline int differing(const Screenshot& a, const Screenshot& b, int x1, int y1, int x2, int y2) {
  if (a.indices.empty() || b.indices.empty()) return -1;
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}
inline int differing(const Screenshot& a, const Screenshot& b) {
  return differing(a, b, 0, 0, 639, 479);
}

// The rectangle (corners inclusive) of a screenshot as a screenshot of its own, palette kept.
inline Screenshot crop(const Screenshot& s, int x1, int y1, int x2, int y2) {
  Screenshot out;
  if (s.indices.empty()) return out;
  out.width = x2 - x1 + 1;
  out.height = y2 - y1 + 1;
  out.palette = s.palette;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) out.indices.push_back(static_cast<uint8_t>(s.pixel(x, y)));
  return out;
}

// A JSON value as text, so that whole states can be compared and shown.
inline std::string dump(const Json& j) {
  switch (j.type) {
    case Json::Type::null: return "null";
    case Json::Type::boolean: return j.boolean ? "true" : "false";
    case Json::Type::number: return std::to_string(j.as_int64());
    case Json::Type::string: return '"' + j.string + '"';
    case Json::Type::array: {
      std::string s = "[";
      for (const Json& e : j.array) s += dump(e) + ",";
      return s + "]";
    }
    case Json::Type::object: {
      std::string s;
      for (const auto& [k, v] : j.object) s += k + "=" + dump(v) + "\n";
      return s;
    }
  }
  return "";
}

}  // namespace e2e::commands
