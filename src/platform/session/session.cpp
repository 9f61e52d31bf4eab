// The host's session services and the work they do at the safe point.
#include "platform/session/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/host/new_file.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// XDG_PICTURES_DIR from the environment or user-dirs.dirs ("$HOME/..." or an absolute path).
std::string xdg_pictures_dir(const std::string& home) {
  if (const char* env = std::getenv("XDG_PICTURES_DIR"); env != nullptr && *env != '\0') return env;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path dirs = (config != nullptr && *config != '\0' ? fs::path(config) : fs::path(home) / ".config") /
                        "user-dirs.dirs";
  std::ifstream in(dirs);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return (fs::path(home) / "Pictures").string();
}

// Palette values are 6 bits a channel; a picture's 8-bit channels are rounded down to them.
uint32_t color_value(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t{r} >> 2 | (uint32_t{g} >> 2) << 8 | (uint32_t{b} >> 2) << 16;
}

// The palette index whose colour, as the screen shows it, is nearest to (r, g, b).
uint8_t nearest_index(const std::array<uint32_t, 16>& palette, int r, int g, int b) {
  uint8_t best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const uint32_t v = palette[static_cast<size_t>(i)];
    auto dac = [](uint32_t c) { return static_cast<int>(((c & 63) << 2) | ((c & 63) >> 4)); };
    const int dr = dac(v) - r, dg = dac(v >> 8) - g, db = dac(v >> 16) - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

// Draws a picture into the drawing area's inside, top left aligned and cropped. An indexed one
// brings its palette; a colour one is mapped to the nearest of the current colours, and its
// see-through pixels leave the drawing as it is.
void draw_picture(Machine& m, const Picture& p) {
  const auto& a = m.program_snapshot.drawing_area;
  GraphicsState& g = m.graphics;
  if (p.indexed) {
    for (size_t i = 0; i < p.palette.size(); ++i) {
      g.palette[i] = color_value(p.palette[i][0], p.palette[i][1], p.palette[i][2]);
    }
    ++g.palette_generation;
  }
  const int x0 = a.left + 1, y0 = a.top + 1;
  const int width = std::min(p.width, a.right - 1 - x0 + 1);
  const int height = std::min(p.height, a.bottom - 1 - y0 + 1);
  const size_t stride = p.indexed ? static_cast<size_t>(p.width) : static_cast<size_t>(p.width) * 4;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = p.pixels.data() + static_cast<size_t>(y) * stride;
    uint8_t* dst = g.fb.row(y0 + y) + x0;
    for (int x = 0; x < width; ++x) {
      if (p.indexed) {
        dst[x] = src[x] < 16 ? src[x] : 15;
      } else {
        const uint8_t* px = src + static_cast<size_t>(x) * 4;
        if (px[3] >= 128) dst[x] = nearest_index(g.palette, px[0], px[1], px[2]);
      }
    }
  }
  ++g.frame_generation;
}

bool read_session_file(const std::string& path, OpenedFile& file, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!read_file(path, bytes, error)) return false;
  return decode_session_png(bytes, file, error);
}

std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

std::string default_save_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return ".";
  return (fs::path(xdg_pictures_dir(home)) / "Quorlith").string();
}

Session::Session(std::string save_dir) : save_dir_(std::move(save_dir)) {}

void Session::host_key(Machine&, HostKey key) {
  switch (key) {
    case HostKey::save: pending_.push_back({Kind::save, {}, {}}); break;
    case HostKey::undo: pending_.push_back({Kind::undo, {}, {}}); break;
    case HostKey::redo: pending_.push_back({Kind::redo, {}, {}}); break;
    default: break;  // the captures' keys are not the session's
  }
}

void Session::open_file(Machine&, const std::string& path) { pending_.push_back({Kind::open, path, {}}); }

bool Session::open_at_start(const std::string& path) {
  OpenedFile file;
  std::string error;
  if (!read_session_file(path, file, error)) {
    std::fprintf(stderr, "quorlith: cannot open %s: %s\n", path.c_str(), error.c_str());
    ++failures_;
    return false;
  }
  pending_.push_back({Kind::open, path, std::move(file)});
  return true;
}

void Session::safe_point(Machine& m) {
  history_.observe(m);
  if (pending_.empty()) return;
  std::vector<Request> requests = std::move(pending_);
  pending_.clear();
  for (Request& r : requests) {
    switch (r.kind) {
      case Kind::save: save(m); break;
      case Kind::undo:
        if (!history_.undo(m) && m.backend != nullptr) m.backend->show_message(m, "Nothing to undo");
        break;
      case Kind::redo:
        if (!history_.redo(m) && m.backend != nullptr) m.backend->show_message(m, "Nothing to redo");
        break;
      case Kind::open: open(m, r); break;
    }
  }
}

void Session::refuse(Machine& m, const std::string& message) {
  ++failures_;
  std::fprintf(stderr, "quorlith: %s\n", message.c_str());
  if (m.backend != nullptr) m.backend->show_message(m, message);
}

void Session::save(Machine& m) {
  const auto& a = m.program_snapshot.drawing_area;
  const Snapshot s = take_snapshot(m);
  std::vector<uint8_t> png;
  std::string error;
  if (!encode_session_png(s, a.left + 1, a.top + 1, a.right - 1, a.bottom - 1, png, error)) {
    refuse(m, "cannot save: " + error);
    return;
  }
  std::optional<std::string> path = write_new_file(save_dir_, timestamp_stem(), ".png", png, error);
  if (!path) {
    refuse(m, "cannot save into " + save_dir_ + ": " + error);
    return;
  }
  if (m.backend != nullptr) m.backend->show_message(m, "Saved " + file_name(*path));
}

void Session::open(Machine& m, Request& r) {
  std::string error;
  if (!r.file) {
    OpenedFile file;
    if (!read_session_file(r.path, file, error)) {
      refuse(m, "cannot open " + r.path + ": " + error);
      return;
    }
    r.file = std::move(file);
  }
  if (r.file->session) {
    if (!check_snapshot(m, *r.file->session, error)) {
      refuse(m, "cannot open " + r.path + ": its session does not fit: " + error);
      return;
    }
    history_.replace_whole(m, *r.file->session);
  } else {
    // An ordinary picture changes the drawing: the next safe point keeps a step before it.
    draw_picture(m, r.file->picture);
  }
  if (m.backend != nullptr) m.backend->show_message(m, "Opened " + file_name(r.path));
}

}  // namespace platform
