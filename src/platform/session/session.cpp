// The host's session services and the work they do at the safe point.
#include "platform/session/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/host/host_message.h"
#include "platform/host/message_text.h"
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

// Where a restore (undo, redo, open) can wait for the next safe point, which comes within the
// pass: the main loop itself and a drawing press in it.
bool near_safe_point(Phase p) { return p == Phase::main_loop || p == Phase::drawing; }

// Where the screen, at the program's input waits, is the drawing as it stands.
bool drawing_as_it_stands(Phase p) { return p == Phase::main_loop || p == Phase::text_entry; }

// What the program shows over the drawing, as a save's message names it.
const char* what_is_shown(Phase p) {
  switch (p) {
    case Phase::dialog: return "the dialog";
    case Phase::prompt: return "the prompt";
    case Phase::help_page: return "the help page";
    case Phase::tool_stage: return "the figure";
    case Phase::cycling: return "the colour cycling";
    case Phase::title: return "the title";  // replayed (F2)
    default: return nullptr;
  }
}

// How the user gets back to where undo and redo work.
std::string how_to_get_back(Phase p) {
  switch (p) {
    case Phase::text_entry: return "end the text with Esc first";
    case Phase::dialog: return "close the dialog first";
    case Phase::prompt: return "answer the prompt first";
    case Phase::help_page: return "leave the help page first";
    case Phase::tool_stage: return "finish the figure, or give it up with Esc, first";
    case Phase::cycling: return "stop the colour cycling with a key first";
    default: return "end the title with a key first";
  }
}

// When an open that waits will happen.
std::string when_it_opens(Phase p) {
  switch (p) {
    case Phase::text_entry: return "when the text is ended with Esc";
    case Phase::dialog: return "when the dialog is closed";
    case Phase::prompt: return "when the prompt is answered";
    case Phase::help_page: return "when the help page is left";
    case Phase::tool_stage: return "when the figure is finished or given up";
    case Phase::cycling: return "when the colour cycling stops";
    default: return "when the title ends";
  }
}

// Pixels of the figures, which the program paints as part of the drawing anywhere on the screen.
bool paints(Phase p) { return p == Phase::drawing || p == Phase::tool_stage; }

}  // namespace

std::string default_save_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return ".";
  return (fs::path(xdg_pictures_dir(home)) / "Quorlith").string();
}

Session::Session(std::string save_dir) : save_dir_(std::move(save_dir)) {}

// ---- requests ---------------------------------------------------------------------------------

void Session::host_key(Machine& m, HostKey key) {
  if (ended_) return;
  const Phase p = m.phase;
  switch (key) {
    case HostKey::save:
    case HostKey::save_bare:
      pending_.push_back({Kind::save, {}, {}, false, {}, key == HostKey::save_bare});
      // The main loop and text entry are at their next input wait within moments; elsewhere
      // the kept drawing is written now.
      if (!drawing_as_it_stands(p)) serve_saves(m);
      break;
    case HostKey::undo:
    case HostKey::redo: {
      const bool undo = key == HostKey::undo;
      if (near_safe_point(p)) {
        pending_.push_back({undo ? Kind::undo : Kind::redo, {}, {}, false, {}});
      } else {
        say(m, std::string(undo ? "Undo" : "Redo") + " works between commands: " + how_to_get_back(p));
      }
      break;
    }
    default: break;  // the captures' keys are not the session's
  }
}

void Session::open_file(Machine& m, const std::string& path) {
  if (ended_) return;
  pending_.push_back({Kind::open, path, {}, false, {}});
  if (!near_safe_point(m.phase)) announce_opens(m);
}

bool Session::open_at_start(const std::string& path) {
  OpenedFile file;
  std::string error;
  if (!read_session_file(path, file, error)) {
    std::fprintf(stderr, "quorlith: cannot open %s: %s\n", escaped(path).c_str(), error.c_str());
    ++failures_;
    return false;
  }
  pending_.push_back({Kind::open, path, std::move(file), false, {}});
  return true;
}

void Session::resume_at_start(Snapshot session, const std::string& path, std::string message) {
  OpenedFile file;
  file.session = std::move(session);
  resume_at_start(std::move(file), path, std::move(message));
}

void Session::resume_at_start(OpenedFile file, const std::string& path, std::string message) {
  // It is no open the user asked for: nothing to announce while the title runs.
  pending_.push_back({Kind::open, path, std::move(file), true, std::move(message), false, true});
}

void Session::open_read(Machine& m, const std::string& path, OpenedFile file) {
  if (ended_) return;
  pending_.push_back({Kind::open, path, std::move(file), false, {}});
  if (!near_safe_point(m.phase)) announce_opens(m);
}

void Session::tell_file_read(const Machine& m, const std::string& path, const OpenedFile* file) {
  if (!file_read_) return;
  const auto& a = m.program_snapshot.drawing_area;
  file_read_(path, file, std::max(0, a.right - a.left - 1), std::max(0, a.bottom - a.top - 1));
}

// ---- where the program is -----------------------------------------------------------------

void Session::safe_point(Machine& m) {
  if (ended_) return;
  passed_ = true;
  history_.observe(m);
  if (key_command_) {
    // A key command that changed the drawing is a step even while the left button is held.
    history_.boundary(m);
    key_command_ = false;
  }
  keep(m);
  if (!pending_.empty()) serve_requests(m);
  if (after_each_look_) after_each_look_(m);
}

void Session::serve_requests(Machine& m) {
  std::vector<Request> requests = std::move(pending_);
  pending_.clear();
  for (Request& r : requests) {
    switch (r.kind) {
      case Kind::save: save(m, Phase::main_loop, r.bare); break;
      case Kind::undo:
        if (!history_.undo(m)) say(m, "Nothing to undo");
        break;
      case Kind::redo:
        if (!history_.redo(m)) say(m, "Nothing to redo");
        break;
      case Kind::open: open(m, r); break;
    }
    if (r.kind != Kind::save) keep(m, true);
  }
}

void Session::input_wait(Machine& m, InputRead read) {
  if (ended_) return;
  switch (m.phase) {
    case Phase::text_entry:
      // What a typed key drew, up to here, is the text's, anywhere on the screen.
      history_.look(m, typed_);
      typed_ = read == InputRead::key_read;
      keep(m);
      serve_saves(m);
      break;
    case Phase::main_loop:
      if (read == InputRead::key_read && passed_) {
        history_.look(m, false);
        history_.boundary(m);
        key_command_ = true;
      }
      if (read == InputRead::key_read) key_since_kept_ = true;
      break;
    case Phase::starting:
    case Phase::title:
      // An open given at start-up waits for the title to end; the first wait says so.
      if (!pending_.empty()) announce_opens(m);
      break;
    default: break;
  }
  if (passed_ && after_each_look_) after_each_look_(m);
}

void Session::phase_changed(Machine& m, Phase from) {
  if (ended_) return;
  const Phase to = m.phase;
  if (passed_) {
    history_.look(m, paints(from) || (from == Phase::text_entry && typed_));
    // A stroke goes on over the passes of the main loop; everything else is a step of its own,
    // each line of text too.
    if (!(near_safe_point(from) && near_safe_point(to))) history_.boundary(m);
  }
  if (to == Phase::text_entry) typed_ = false;
  if (passed_ && after_each_look_) after_each_look_(m);
  if (near_safe_point(to)) return;
  // Undo and redo asked for in the main loop cannot wait through what begins now.
  std::vector<Request> kept;
  for (Request& r : pending_) {
    if (r.kind == Kind::undo || r.kind == Kind::redo) {
      say(m, std::string(r.kind == Kind::undo ? "Undo" : "Redo") + " works between commands: " + how_to_get_back(to));
    } else {
      kept.push_back(std::move(r));
    }
  }
  pending_ = std::move(kept);
  announce_opens(m);
  serve_saves(m);
}

void Session::ending(Machine& m) {
  if (ended_) return;
  std::vector<Request> requests = std::move(pending_);
  pending_.clear();
  for (Request& r : requests) {
    switch (r.kind) {
      case Kind::save: save(m, m.phase, r.bare); break;
      case Kind::undo: say(m, "Undo not done: the program ended first"); break;
      case Kind::redo: say(m, "Redo not done: the program ended first"); break;
      case Kind::open:
        // A run closed during the title never touched the autosave: nothing of it is lost.
        if (r.resume) {
          std::fprintf(stderr, "quorlith: %s was not resumed: the program ended first (it is left as it was)\n",
                       escaped(r.path).c_str());
          break;
        }
        ++failures_;
        std::fprintf(stderr, "quorlith: %s was not opened: the program ended first\n", escaped(r.path).c_str());
        break;
    }
  }
  ended_ = true;
}

// ---- what a save keeps --------------------------------------------------------------------

void Session::keep(const Machine& m, bool force) {
  if (keeps_ == Keeps::nothing) return;
  const GraphicsState& g = m.graphics;
  if (!force && kept_ && kept_frame_ == g.frame_generation && kept_palette_ == g.palette_generation &&
      kept_buttons_ == m.mouse.button_bits && !key_since_kept_) {
    return;
  }
  // Of the screen, only the rows changed since the last one kept are copied.
  if (!kept_) {
    kept_ = take_snapshot(m);
  } else if (keeps_ == Keeps::picture) {
    retake_picture(m, *kept_, kept_changes_);
  } else {
    retake_snapshot(m, *kept_, kept_changes_);
  }
  kept_changes_ = g.fb.changes;
  // Saved in text entry, the session resumes in the main loop as if the text had been ended,
  // which sets the text direction back across.
  if (m.phase == Phase::text_entry) kept_->font.text_vector = {1, 0};
  kept_frame_ = g.frame_generation;
  kept_palette_ = g.palette_generation;
  kept_buttons_ = m.mouse.button_bits;
  key_since_kept_ = false;
}

std::optional<Snapshot> Session::snapshot_to_save(const Machine&) const {
  if (!passed_) return std::nullopt;
  return kept_;
}

void Session::serve_saves(Machine& m) {
  std::vector<Request> kept;
  bool behind_a_restore = false;
  for (Request& r : pending_) {
    // A save asked for after an undo that waits for the safe point keeps what the undo gives.
    if (r.kind == Kind::save && !behind_a_restore) {
      save(m, m.phase, r.bare);
      continue;
    }
    if (r.kind != Kind::save && near_safe_point(m.phase)) behind_a_restore = true;
    kept.push_back(std::move(r));
  }
  pending_ = std::move(kept);
}

void Session::announce_opens(Machine& m) {
  for (Request& r : pending_) {
    if (r.kind != Kind::open || r.announced) continue;
    r.announced = true;
    say(m, escaped(file_name(r.path)) + " opens " + when_it_opens(m.phase));
  }
}

void Session::refuse(Machine& m, const std::string& message) {
  ++failures_;
  say_failure(m, message);
}

void Session::save(Machine& m, Phase phase, bool bare) {
  const auto& a = m.program_snapshot.drawing_area;
  std::vector<uint8_t> png;
  std::string error;
  bool encoded = false;
  if (passed_ && kept_) {
    std::optional<Making> making;
    if (making_ && !bare) making = making_(kept_->taken_ns);
    encoded = encode_session_png(*kept_, a.left + 1, a.top + 1, a.right - 1, a.bottom - 1, png, error, true,
                                 making ? &*making : nullptr);
  } else {
    // Before the main loop there is no session yet: the picture is the empty drawing area as
    // the first pass finds it, in the standard colours the title ends with.
    Snapshot empty;
    empty.screen.assign(m.graphics.fb.pixels.begin(), m.graphics.fb.pixels.end());
    empty.palette = k_default_palette;
    encoded = encode_session_png(empty, a.left + 1, a.top + 1, a.right - 1, a.bottom - 1, png, error, false);
  }
  if (!encoded) {
    refuse(m, "cannot save: " + error);
    return;
  }
  std::optional<std::string> path = write_new_file(save_dir_, timestamp_stem(), ".png", png, error);
  if (!path) {
    refuse(m, "cannot save into " + escaped(save_dir_) + ": " + error);
    return;
  }
  report_new_file(*path);
  const std::string name = escaped(file_name(*path));
  if (!passed_) {
    say(m, "Saved the empty drawing: " + name + " (the title is still showing)");
  } else if (const char* shown = what_is_shown(phase)) {
    say(m, std::string("Saved the drawing as it was before ") + shown + ": " + name);
  } else if (phase == Phase::text_entry) {
    say(m, "Saved the drawing with the text typed so far: " + name);
  } else {
    say(m, (bare && making_ ? "Saved without its making " : "Saved ") + name);
  }
}

void Session::open(Machine& m, Request& r) {
  std::string error;
  if (!r.file) {
    OpenedFile file;
    if (!read_session_file(r.path, file, error)) {
      tell_file_read(m, r.path, nullptr);
      refuse(m, "cannot open " + escaped(r.path) + ": " + error);
      return;
    }
    r.file = std::move(file);
  }
  tell_file_read(m, r.path, &*r.file);
  std::string font_note;
  if (r.file->session) {
    // Saved under other fonts, it opens all the same, with the fallback said.
    font_note = fit_font(m, *r.file->session);
    if (!check_snapshot(m, *r.file->session, error)) {
      refuse(m, "cannot open " + escaped(r.path) + ": its session does not fit: " + error);
      return;
    }
    history_.replace_whole(m, *r.file->session);
  } else {
    // An ordinary picture changes the drawing: the next safe point keeps a step before it.
    draw_picture(m, r.file->picture);
  }
  std::string note = font_note.empty() ? "" : " (" + font_note + ")";
  if (!r.file->making_error.empty()) note += " (" + r.file->making_error + ": its making is left out)";
  say(m, (r.message.empty() ? "Opened " + escaped(file_name(r.path)) : r.message) + note);
}

}  // namespace platform
