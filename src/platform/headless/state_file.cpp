// The state file of a scripted run, written as one JSON object.
#include "platform/headless/state_file.h"

#include <cstdio>

#include "platform/machine/machine.h"

namespace platform {

// Turns the machine's state into one JSON object and writes it to a file. state_json collects name
// and value pairs, the program's own first and then the platform's, and joins them in that order.
// Values are already JSON text and are inserted unchanged, so program_state must supply valid
// JSON; names are quoted and escaped here. write_state_file builds the whole text before writing
// it and returns what the commit reports.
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

namespace {

std::string font_json(const FontRegistry& fonts) {
  // An index outside the list means no font is selected. The negative case is ruled out before the
  // cast to size_t below.
  if (fonts.current < 0 || fonts.current >= static_cast<int>(fonts.faces.size())) return "null";
  const FontFace& face = fonts.faces[static_cast<size_t>(fonts.current)];
  // A vector font is drawn at the cell it was asked for, so that cell is its size.
  int height = face.vector ? fonts.scaled_height : face.pixheight;
  int width = face.vector ? fonts.scaled_width : face.avgwidth;
  return "{\"face\": " + json_string(face.facename) + ", \"pixheight\": " + std::to_string(height) +
         ", \"avgwidth\": " + std::to_string(width) + "}";
}

// A solid fill gives null, which keeps it distinct from a mask whose bytes are listed.
std::string fillmask_json(const GraphicsState& g) {
  if (g.fill_solid) return "null";
  std::string out = "[";
  for (size_t i = 0; i < g.fillmask.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(g.fillmask[i]);
  }
  return out + "]";
}

std::string palette_json(const GraphicsState& g) {
  std::string out = "[";
  for (size_t i = 0; i < g.palette.size(); ++i) {
    if (i > 0) out += ", ";
    // Colours appear as decimal numbers: 0x3F3F3F is written as 4144959.
    out += std::to_string(g.palette[i]);
  }
  return out + "]";
}

}  // namespace

std::string state_json(const Machine& m) {
  std::vector<StateEntry> entries;
  // The callback is optional; without it only the platform's entries are written. Names are not
  // checked for duplicates.
  if (m.program_state) entries = m.program_state();
  const GraphicsState& g = m.graphics;
  entries.emplace_back("current_color", std::to_string(g.color));
  entries.emplace_back("linestyle", std::to_string(g.linestyle));
  entries.emplace_back("fillmask", fillmask_json(g));
  entries.emplace_back("palette", palette_json(g));
  std::string text_vector = "[";
  text_vector += std::to_string(m.fonts.text_vector.xcoord);
  text_vector += ", ";
  text_vector += std::to_string(m.fonts.text_vector.ycoord);
  text_vector += "]";
  entries.emplace_back("text_vector", text_vector);
  entries.emplace_back("font", font_json(m.fonts));
  entries.emplace_back("cursor_shown", m.mouse.cursor_visible() ? "true" : "false");
  // The inner quotes belong to the value, because values are not quoted when joined.
  entries.emplace_back("video_mode", g.graphics_mode ? "\"graphics\"" : "\"text\"");

  std::string out = "{\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    out += "  " + json_string(entries[i].first) + ": " + entries[i].second;
    // JSON allows no comma after the last member, so the final entry gets only a newline.
    out += i + 1 < entries.size() ? ",\n" : "\n";
  }
  return out + "}\n";
}

WriteResult write_state_file(const std::string& path, const Machine& m) {
  OutputFile out(path);
  out.write(state_json(m));
  return out.commit();
}

}  // namespace platform
