// What the page does for the web backend: the calls into its script (library.js, page.js). Only
// the web backend includes this.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// Milliseconds of the page's clock (performance.now()).
double qw_now_ms();
// Lets the page run: its events, timers and painting. Returns after `ms` milliseconds of its
// clock (0: as soon as the page has had its turn), or, with wake_on_input, at the next input
// event if that comes first. Emscripten's Asyncify unwinds the program's stack meanwhile.
void qw_sleep(double ms, int wake_on_input);
// Shows the canvas (the graphics mode is on) or the text console.
void qw_show_display(int on);
// Paints a 640x480 frame of RGBA bytes into the canvas.
void qw_present(const uint8_t* rgba);
// Text the program writes on the text console.
void qw_text(const char* text, size_t length);
// A message of the host's services, shown in the page's status line for a few seconds.
void qw_message(const char* text);
// Offers the file at `path` of the virtual file system as a download named `name` (or, for a
// save, through the browser's save dialog), then removes it from there. 1 when the page took it to
// the save dialog: the page then tells `message`, the save's, once the user has answered there.
int qw_download(const char* path, const char* name, const char* message);
void qw_toggle_fullscreen();
// Web Audio: whether the page has an audio context running (it starts at the first click or
// key, as browsers ask), how many samples it still has queued, and queueing `count` 44100 Hz
// samples after `lead` samples of silence.
int qw_audio_ready();
double qw_audio_queued();
void qw_audio_play(const int16_t* samples, size_t count, size_t lead);
// The scripted run has reached its end (its capture can be read back now).
void qw_script_done();
// The program has ended with this status.
void qw_ended(int status);
// The autosave wrote into its folder: the page copies the folder into the browser's storage.
void qw_autosave_written();
// The autosave has a write waiting, due in `ms`: the page calls web_autosave_write() when it is
// next idle after that.
void qw_autosave_due(double ms);
// The page's replay was left (Esc, or its button): the page goes back to the drawing.
void qw_replay_left();
// Ctrl+F8: the page hands the file at `from` (a saved drawing with its making, or an input
// record) to a time-lapse worker of its own, which writes the GIF into `to` when it is done; the
// job's number. Its state: 0 while it runs, 1 when the GIF is there, 2 when it failed (why: into
// `text`, `size` bytes at most). Forgetting a job ends its worker if it still runs.
int qw_timelapse_start(const char* from, const char* to);
int qw_timelapse_state(int job, char* text, int size);
void qw_timelapse_forget(int job);
}
