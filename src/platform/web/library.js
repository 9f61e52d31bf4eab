// The web backend's calls into the page (page.h): each hands its work to the page's script
// (page.js), which owns the canvas, the audio context and the files.
mergeInto(LibraryManager.library, {
  qw_now_ms: function() { return performance.now(); },
  qw_sleep: function(ms, wakeOnInput) {
    Asyncify.handleSleep(function(wakeUp) { Quorlith.sleep(ms, wakeOnInput !== 0, wakeUp); });
  },
  qw_show_display: function(on) { Quorlith.showDisplay(on !== 0); },
  qw_present: function(rgba) { Quorlith.present(HEAPU8.subarray(rgba, rgba + 640 * 480 * 4)); },
  qw_text: function(text, length) { Quorlith.text(UTF8ArrayToString(HEAPU8, text, length)); },
  qw_message: function(text) { Quorlith.message(UTF8ToString(text)); },
  qw_download: function(path, name, message) {
    return Quorlith.download(UTF8ToString(path), UTF8ToString(name), UTF8ToString(message)) ? 1 : 0;
  },
  qw_toggle_fullscreen: function() { Quorlith.toggleFullscreen(); },
  qw_audio_ready: function() { return Quorlith.audioReady() ? 1 : 0; },
  qw_audio_queued: function() { return Quorlith.audioQueued(); },
  qw_audio_play: function(samples, count, lead) {
    Quorlith.audioPlay(HEAP16.subarray(samples >> 1, (samples >> 1) + count), lead);
  },
  qw_script_done: function() { Quorlith.scriptDone(); },
  qw_ended: function(status) { Quorlith.ended(status); },
  qw_autosave_written: function() { Quorlith.storeAutosave(); },
  qw_autosave_due: function(ms) { Quorlith.autosaveDue(ms); },
  qw_replay_left: function() { Quorlith.replay.left(); },
  qw_timelapse_start: function(from, to) { return Quorlith.timelapse.start(UTF8ToString(from), UTF8ToString(to)); },
  qw_timelapse_state: function(job, text, size) { return Quorlith.timelapse.state(job, text, size); },
  qw_timelapse_forget: function(job) { Quorlith.timelapse.forget(job); },
});
