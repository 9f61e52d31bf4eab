// The captures and what each host key does: at once, wherever the program is (none of it touches
// the program), except that the session's keys are passed on.
#include "platform/capture/captures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/host/host_message.h"
#include "platform/host/message_text.h"
#include "platform/host/new_file.h"
#include "platform/host/audio_out.h"
#include "platform/host/png.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string file_name(const std::string& path) { return fs::path(path).filename().string(); }

// A capture's name says what it is ("quorlith-<time>-screenshot"), so that beside saved
// drawings (plain "quorlith-<time>") in a Downloads or Pictures folder each shows which it is.
std::string capture_stem(const char* kind) { return timestamp_stem() + "-" + kind; }

// Rounds to a tenth of a second: 2,340,000,000 ns becomes "2.3 s". The largest uint64_t gives 15
// characters, so the 32-byte buffer holds any length.
std::string seconds_text(uint64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ns) / 1e9);
  return text;
}

// Writes text into path; false with the system's reason when it could not.
bool write_text(const std::string& path, const std::string& text, std::string& reason) {
  // Binary mode, so the bytes reach the disk as they are, without newline translation on Windows.
  std::FILE* out = std::fopen(path.c_str(), "wb");
  bool ok = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fwrite need not set errno when it falls short, and strerror(0) would describe a success, so
  // EIO stands in for a zero.
  if (!ok) reason = std::strerror(errno != 0 ? errno : EIO);
  // A full disk may only show when the last bytes go out.
  if (out != nullptr && std::fclose(out) != 0 && ok) {
    // fclose runs whenever the file was opened, but its error is taken only if nothing failed
    // before, so the first reason is the one reported.
    ok = false;
    reason = std::strerror(errno);
  }
  return ok;
}

}  // namespace

// The record gets the machine's clock and a pointer to its input-wait flag, and the destructor
// uses the machine again, so the machine must outlive this object. Input counts from here on,
// because the mouse and the console report to record_ as soon as the body starts.
Captures::Captures(Machine& m, HostServices& inner, CaptureOptions options)
    : machine_(m), inner_(inner), options_(std::move(options)), record_(m.clock, &m.in_input_wait) {
  m.mouse.listener = &record_;
  m.console.listener = &record_;
  // Read from options_, since the parameter has been moved from by now.
  if (!options_.video_path.empty()) {
    const fs::path target(options_.video_path);
    // The temporary file is made in the target's own directory, "." for a bare name, because
    // finish() renames it into place and a rename does not work across file systems.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string error;
    std::optional<std::string> temp = new_temporary_file(dir.string(), target.filename().string(), "", error);
    scripted_video_ = std::make_unique<GifRecorder>();
    if (!temp || !scripted_video_->open(*temp, m.graphics, m.clock.now_ns, error)) {
      if (temp) fs::remove(*temp);
      // With the pointer null again, time_passed() and finish() pass over the video, and the run
      // goes on with the failure counted.
      scripted_video_.reset();
      refuse(m, "cannot record the video " + escaped(options_.video_path) + ": " + error);
    } else {
      scripted_video_temp_ = *temp;
    }
  }
}

Captures::~Captures() {
  // Detaches only its own listener; one that was put in its place since then stays.
  if (machine_.mouse.listener == &record_) machine_.mouse.listener = nullptr;
  if (machine_.console.listener == &record_) machine_.console.listener = nullptr;
  // The error_code forms of remove do not throw, which matters in a destructor.
  std::error_code ec;
  // Recordings the run never finished leave nothing behind.
  if (sound_.recorder) {
    // The recorder is destroyed before its file is removed, so that it no longer has the file in
    // use.
    sound_.recorder.reset();
    fs::remove(sound_.temp, ec);
  }
  if (video_.gif.recording()) {
    std::string error;
    // The GIF is ended first and then deleted, so the result and the error text do not matter
    // here.
    video_.gif.finish(machine_.graphics, machine_.clock.now_ns, error);
    fs::remove(video_.temp, ec);
  }
  if (scripted_video_ && scripted_video_->recording()) {
    std::string error;
    scripted_video_->finish(machine_.graphics, machine_.clock.now_ns, error);
    fs::remove(scripted_video_temp_, ec);
  }
}

void Captures::safe_point(Machine& m) { inner_.safe_point(m); }
void Captures::input_wait(Machine& m, InputRead read) { inner_.input_wait(m, read); }
void Captures::phase_changed(Machine& m, Phase from) { inner_.phase_changed(m, from); }
void Captures::ending(Machine& m) { inner_.ending(m); }

void Captures::open_file(Machine& m, const std::string& path) {
  // The note becomes a comment in the script, while the open event writes no script line but is
  // seen by a RecordReader. Both are recorded before the inner services act, so whatever input
  // follows comes after them.
  record_.heard_note("a file was dropped here (not replayed): " + escaped(path));
  record_.heard_open();
  inner_.open_file(m, path);
}

// The capture keys end here: neither the record nor the inner services hear of them, so replaying
// a script takes no captures. Any other key is recorded first and then passed on; the record
// itself keeps only undo and redo.
void Captures::host_key(Machine& m, HostKey key) {
  switch (key) {
    case HostKey::screenshot: screenshot(m); break;
    case HostKey::sound_recording: toggle_sound(m); break;
    case HostKey::video_recording: toggle_video(m); break;
    case HostKey::input_record: write_input_record(m); break;
    case HostKey::timelapse: start_timelapse(m); break;
    case HostKey::host_keys:
      if (m.backend != nullptr) m.backend->show_host_keys(m);
      break;
    default:
      record_.heard_host_key(key);
      inner_.host_key(m, key);
      break;
  }
}

void Captures::time_passed(Machine& m) {
  // The two GIFs are independent of each other, so one started by key can run while --video
  // records the whole run.
  if (video_.gif.recording()) video_.gif.observe(m.graphics, m.clock.now_ns);
  if (scripted_video_) scripted_video_->observe(m.graphics, m.clock.now_ns);
  // A replay takes seconds: looking ten times a second of emulated time is often enough.
  if (!timelapses_.empty() && m.clock.now_ns >= next_timelapse_look_ns_) {
    // Counted from now and not from the time that was due, so a long jump of the clock leads to
    // one look, not to a row of late ones. With the clock at 250 ms the next look is due at 350
    // ms.
    next_timelapse_look_ns_ = m.clock.now_ns + 100'000'000;
    collect_timelapses(m, false);
  }
}

void Captures::tone_changed(Machine&, const ToneChange& change) {
  // The recorder counts from its own start: with a start at 5 s, a change at 7 s is heard at 2 s.
  // The subtraction is unsigned, so a change must not be dated before the start.
  if (sound_.recorder) sound_.recorder->hear({change.time_ns - sound_.start_ns, change.frequency_hz});
}

void Captures::finish(Machine& m) {
  // Blocks until every replay has ended, so a time-lapse asked for just before the end is still
  // put in place.
  collect_timelapses(m, true);
  if (sound_.recorder) stop_sound(m);
  if (video_.gif.recording()) stop_video(m);
  if (scripted_video_) {
    std::string error;
    std::error_code ec;
    if (!scripted_video_->finish(m.graphics, m.clock.now_ns, error)) {
      fs::remove(scripted_video_temp_, ec);
      refuse(m, "cannot write the video " + escaped(options_.video_path) + ": " + error);
    } else {
      // fs::rename replaces a file already at this path. That differs from the other captures,
      // which get a new name through place_new_file().
      fs::rename(scripted_video_temp_, options_.video_path, ec);
      if (ec) {
        fs::remove(scripted_video_temp_, ec);
        refuse(m, "cannot write the video " + escaped(options_.video_path) + ": " + ec.message());
      }
    }
    // Stops time_passed() from observing and leaves the destructor nothing to discard.
    scripted_video_.reset();
  }
}

// ---- each capture -----------------------------------------------------------------------------

void Captures::refuse(Machine& m, const std::string& text) {
  // The one place where failures are counted, so each failed capture must come through here once.
  ++failures_;
  say_failure(m, text);
}

// Gives an empty result only after reporting the failure itself; callers just return, and a second
// refuse() would count the same failure twice.
std::optional<std::string> Captures::start_file(Machine& m, const std::string& stem, const std::string& extension,
                                                const std::string& what) {
  std::string error;
  std::optional<std::string> temp;
  // If the directory cannot be made, temp stays empty and error holds that reason; otherwise
  // new_temporary_file() supplies both.
  if (ensure_directory(options_.dir, error)) temp = new_temporary_file(options_.dir, stem, extension, error);
  if (!temp) refuse(m, "cannot write the " + what + " into " + escaped(options_.dir) + ": " + error);
  return temp;
}

// Last step of the captures that go to the capture directory. The temporary file must be complete
// by now, because this gives it its final name and announces it.
void Captures::place(Machine& m, const std::string& temp, const std::string& stem, const std::string& extension,
                     const std::string& what) {
  std::string error;
  std::optional<std::string> path = place_new_file(temp, options_.dir, stem, extension, error);
  if (!path) {
    refuse(m, "cannot write the " + what + " into " + escaped(options_.dir) + ": " + error);
    return;
  }
  report_new_file(*path);
  say(m, what + " " + file_name(*path));
}

void Captures::screenshot(Machine& m) {
  // Taken once and used for both the temporary and the final name, so the two carry the same time
  // even if the clock moves on in between.
  const std::string stem = capture_stem("screenshot");
  std::optional<std::string> temp = start_file(m, stem, ".png", "screenshot");
  if (!temp) return;
  if (WriteResult r = write_screenshot_png(*temp, m.graphics); !r) {
    std::error_code ec;
    fs::remove(*temp, ec);
    refuse(m, "cannot write the screenshot into " + escaped(options_.dir) + ": " + r.reason);
    return;
  }
  place(m, *temp, stem, ".png", "Screenshot");
}

void Captures::toggle_sound(Machine& m) {
  // The recorder's presence is the recording state. If the start fails it stays null, and the next
  // key press tries again.
  if (sound_.recorder) {
    stop_sound(m);
    return;
  }
  // The name carries the time at which the recording began, not the time it was stopped.
  sound_.stem = capture_stem("sound");
  std::optional<std::string> temp = start_file(m, sound_.stem, ".wav", "sound");
  if (!temp) return;
  sound_.temp = *temp;
  sound_.start_ns = m.clock.now_ns;
  // The wave is rendered into the file as the changes come, so a long recording needs no memory.
  sound_.recorder = std::make_unique<AudioRecorder>("", sound_.temp);
  // What the speaker sounds already is heard from the first sample.
  if (const double f = m.speaker.reported_hz; f > 0.0) sound_.recorder->hear({0, f});
  say(m, "Recording sound (Ctrl+F6 stops)");
}

void Captures::stop_sound(Machine& m) {
  // Emulated time, so the length does not depend on how fast the host ran.
  const uint64_t length = m.clock.now_ns - sound_.start_ns;
  WriteResult log, wav;
  sound_.recorder->finish(length, log, wav);
  // Comes before the file is moved or removed, and marks the recording as over, whatever the
  // result.
  sound_.recorder.reset();
  if (!wav) {
    std::error_code ec;
    fs::remove(sound_.temp, ec);
    refuse(m, "cannot write the sound into " + escaped(options_.dir) + ": " + wav.reason);
    return;
  }
  place(m, sound_.temp, sound_.stem, ".wav", "Sound (" + seconds_text(length) + ")");
}

void Captures::toggle_video(Machine& m) {
  if (video_.gif.recording()) {
    stop_video(m);
    return;
  }
  video_.stem = capture_stem("video");
  std::optional<std::string> temp = start_file(m, video_.stem, ".gif", "video");
  if (!temp) return;
  std::string error;
  if (!video_.gif.open(*temp, m.graphics, m.clock.now_ns, error)) {
    std::error_code ec;
    fs::remove(*temp, ec);
    refuse(m, "cannot record the video into " + escaped(options_.dir) + ": " + error);
    return;
  }
  // Kept only once the GIF is open; a failed start has already removed its file.
  video_.temp = *temp;
  say(m, "Recording video (Ctrl+Alt+F5 or Ctrl+Shift+F5 stops)");
}

void Captures::stop_video(Machine& m) {
  std::string error;
  if (!video_.gif.finish(m.graphics, m.clock.now_ns, error)) {
    std::error_code ec;
    fs::remove(video_.temp, ec);
    refuse(m, "cannot write the video into " + escaped(options_.dir) + ": " + error);
    return;
  }
  place(m, video_.temp, video_.stem, ".gif", "Video (" + std::to_string(video_.gif.frames()) + " frames)");
}

// Writes the whole record each time and clears nothing, so a later press gives a longer script
// that still starts at power-on.
void Captures::write_input_record(Machine& m) {
  const std::string stem = capture_stem("input");
  std::optional<std::string> temp = start_file(m, stem, ".txt", "input record");
  if (!temp) return;
  std::vector<std::string> header = {"Quorlith: the mouse and keyboard since power-on.",
                                     "Replay: quorlith --headless --script FILE --screenshot OUT.png"};
  header.insert(header.end(), options_.replay_notes.begin(), options_.replay_notes.end());
  std::string reason;
  if (!write_text(*temp, record_.script_text(m.clock.time_of_day_base, m.clock.now_ns, header), reason)) {
    std::error_code ec;
    fs::remove(*temp, ec);
    refuse(m, "cannot write the input record into " + escaped(options_.dir) + ": " + reason);
    return;
  }
  place(m, *temp, stem, ".txt", "Input record");
}

void Captures::start_timelapse(Machine& m) {
  // Held by pointer, so a running job keeps its address while the vector grows or loses other
  // entries.
  auto t = std::make_unique<Timelapse>();
  t->stem = capture_stem("timelapse");
  std::string error;
  // The drawing as a save keeps it, with its making (every run that led to it); else the record.
  std::vector<uint8_t> png;
  // An unset source and one that returns false lead to the same fallback, the script of the input
  // record. The file name given to the job below tells which of the two it gets.
  const bool saved = timelapse_source_ && timelapse_source_(m, png);
  const std::string making = saved ? std::string(png.begin(), png.end())
                                   : record_.script_text(m.clock.time_of_day_base, m.clock.now_ns, {});
  // The job starts only if the directory is there. On failure t is dropped here and never enters
  // the list.
  if (!ensure_directory(options_.dir, error) ||
      !t->job.start(options_.dir, making, saved ? "making.png" : "record.txt", options_.replay_args, error)) {
    refuse(m, "cannot make the time-lapse in " + escaped(options_.dir) + ": " + error);
    return;
  }
  timelapses_.push_back(std::move(t));
  say(m, "Making the time-lapse of the drawing so far");
}

// Several time-lapses may be under way at once. With wait false, those still running are left for
// a later look.
void Captures::collect_timelapses(Machine& m, bool wait) {
  for (auto it = timelapses_.begin(); it != timelapses_.end();) {
    Timelapse& t = **it;
    if (!t.job.ended(wait)) {
      ++it;
      continue;
    }
    if (t.job.succeeded()) {
      // Must come before clean_up(), since the GIF still lies at the job's own path until it is
      // placed.
      place(m, t.job.gif_path(), t.stem, ".gif", "Time-lapse");
    } else {
      refuse(m, "cannot make the time-lapse: " + t.job.error());
    }
    t.job.clean_up();
    // erase() returns the following entry, so the iterator is advanced by hand only for jobs that
    // stay.
    it = timelapses_.erase(it);
  }
}

}  // namespace platform
