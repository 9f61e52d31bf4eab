// The state file of a scripted run, written as one JSON object.
#include "platform/host/state_file.h"

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/machine/machine.h"

namespace platform {

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F) {
      // Bytes beyond ASCII are the PC's code page, not UTF-8: escape each byte as \u00XX so the
      // file stays valid JSON.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Calls itself for the items of lists and records, so nested values come out inside their parent's
// text. An empty list gives [] and an empty record {}.
std::string json_value(const StateValue& value) {
  switch (value.kind) {
    case StateValue::Kind::null: return "null";
    case StateValue::Kind::boolean: return value.boolean ? "true" : "false";
    case StateValue::Kind::number: return std::to_string(value.number);
    case StateValue::Kind::text: return json_string(value.text);
    case StateValue::Kind::list: {
      std::string out = "[";
      for (size_t i = 0; i < value.list.size(); ++i) {
        if (i > 0) out += ", ";
        out += json_value(value.list[i]);
      }
      return out + "]";
    }
    case StateValue::Kind::record: {
      std::string out = "{";
      for (size_t i = 0; i < value.record.size(); ++i) {
        if (i > 0) out += ", ";
        out += json_string(value.record[i].name) + ": " + json_value(value.record[i].value);
      }
      return out + "}";
    }
  }
  // Reached only if kind holds none of the enumerators above; the output is still valid JSON then.
  return "null";
}

namespace {

// Takes any container of values that convert to int64_t and keeps their order, so palettes, masks
// and coordinate pairs share one path.
template <typename Array>
StateValue numbers(const Array& values) {
  std::vector<StateValue> items;
  for (const auto& v : values) items.push_back(StateValue::of_number(static_cast<int64_t>(v)));
  return StateValue::of_list(std::move(items));
}

StateValue font_value(const FontRegistry& fonts) {
  // The index is signed and may match no loaded face. It is tested before the cast below, which
  // would turn -1 into a huge index.
  if (fonts.settings.current < 0 || fonts.settings.current >= static_cast<int>(fonts.faces.size())) return {};
  const FontFace& face = fonts.faces[static_cast<size_t>(fonts.settings.current)];
  // A vector font is drawn at the cell it was asked for, so that cell is its size.
  int height = face.vector ? fonts.settings.scaled_height : face.pixheight;
  int width = face.vector ? fonts.settings.scaled_width : face.avgwidth;
  return StateValue::of_record({{"face", StateValue::of_text(face.facename)},
                                {"pixheight", StateValue::of_number(height)},
                                {"avgwidth", StateValue::of_number(width)}});
}

}  // namespace

// The program's entries are taken first and the platform's appended, so the order of the push_back
// calls is the order of the keys in the file.
std::string state_json(const Machine& m) {
  StateReport entries;
  // Without a reporter the object holds the platform's keys alone.
  if (m.program_state) entries = m.program_state();
  const GraphicsState& g = m.graphics;
  entries.push_back({"current_color", StateValue::of_number(g.settings.color)});
  entries.push_back({"linestyle", StateValue::of_number(g.settings.linestyle)});
  // A solid fill reports a default StateValue in place of the mask's numbers; the key itself is
  // present either way.
  entries.push_back({"fillmask", g.settings.fill_solid ? StateValue{} : numbers(g.settings.fillmask)});
  entries.push_back({"palette", numbers(g.palette)});
  entries.push_back({"text_vector", numbers(std::array<int16_t, 2>{m.fonts.settings.text_vector.xcoord,
                                                                   m.fonts.settings.text_vector.ycoord})});
  entries.push_back({"font", font_value(m.fonts)});
  entries.push_back({"cursor_shown", StateValue::of_bool(m.mouse.cursor_visible())});
  entries.push_back({"video_mode", StateValue::of_text(g.graphics_mode ? "graphics" : "text")});

  std::string out = "{\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    out += "  " + json_string(entries[i].name) + ": " + json_value(entries[i].value);
    // JSON allows no comma after the last member, so the final entry gets only the newline.
    out += i + 1 < entries.size() ? ",\n" : "\n";
  }
  return out + "}\n";
}

// The whole text is built before anything is passed to out, and the caller learns the outcome from
// what commit returns.
WriteResult write_state_file(const std::string& path, const Machine& m, Replacing replacing) {
  OutputFile out(path, replacing);
  out.write(state_json(m));
  return out.commit();
}

}  // namespace platform
