// The time-lapse in the page (run after page.js): a Web Worker running the program's second
// WebAssembly build (quorlith-timelapse.js, timelapse_worker.js) replays a making into an
// animated GIF while the page goes on, as the window has a second process do it. Two ways in:
// Ctrl+F8, the drawing so far (the program hands the making over, web TimelapseJob, and puts the
// GIF in place as its download), and the "Download the time-lapse" button for an opened PNG that
// holds a making.

Quorlith.timelapse = {
  LENGTH_S: 20,      // as long as the window's
  jobs: {},          // Ctrl+F8's, by number: {worker, state (0 running, 1 done, 2 failed), error}
  nextJob: 1,
  opened: null,      // the opened PNG that holds a making: {name, bytes}
  making: false,     // the button's time-lapse is being made
  lastMs: null,      // how long the last time-lapse took, from the worker's start to the GIF,
  lastReplayMs: null,  // and of that the replay's own (the rest: the worker's start)

  // The bundled fonts as the page has them (the replay draws text with the same ones).
  fonts: function() {
    var fonts = {};
    FS.readdir('/fonts').forEach(function(name) {
      if (name !== '.' && name !== '..') fonts[name] = FS.readFile('/fonts/' + name);
    });
    return fonts;
  },

  // A worker making the time-lapse of `file` (a saved drawing's bytes, or an input record's):
  // progress(percent) now and then, then done(gif) or failed(why).
  make: function(file, progress, done, failed) {
    var since = performance.now(), worker;
    try {
      worker = new Worker('quorlith-timelapse.js');
    } catch (error) {
      failed('the page cannot start its worker (' + error.message + ')');
      return null;
    }
    worker.onmessage = function(e) {
      var m = e.data;
      if (m.progress !== undefined) {
        progress(m.progress);
        return;
      }
      worker.terminate();
      Quorlith.timelapse.lastMs = performance.now() - since;
      Quorlith.timelapse.lastReplayMs = m.ms === undefined ? null : m.ms;
      if (m.gif) done(m.gif);
      else failed(m.error);
    };
    worker.onerror = function(e) {
      e.preventDefault();
      worker.terminate();
      failed('its worker stopped (' + (e.message || 'it could not be loaded') + ')');
    };
    worker.postMessage({file: file, fonts: Quorlith.timelapse.fonts(), lengthS: Quorlith.timelapse.LENGTH_S});
    return worker;
  },

  showProgress: function(what, percent) {
    clearTimeout(Quorlith.messageTimer);
    Quorlith.status.textContent = what + ': ' + percent + '%';
  },

  // ---- Ctrl+F8 (web TimelapseJob) ------------------------------------------------------------

  // The making at `from` in the file system; the GIF goes to `to` when it is done.
  start: function(from, to) {
    var t = Quorlith.timelapse, id = t.nextJob++;
    var job = t.jobs[id] = {worker: null, state: 0, error: ''};
    var file = FS.readFile(from);
    job.worker = t.make(file, function(percent) {
      t.showProgress('Making the time-lapse of the drawing so far', percent);
    }, function(gif) {
      try {
        FS.writeFile(to, gif);
        job.state = 1;
      } catch (error) {
        job.state = 2;
        job.error = error.message || String(error);
      }
      Quorlith.wake();
    }, function(why) {
      job.state = 2;
      job.error = why;
      Quorlith.wake();
    });
    return id;
  },

  state: function(id, text, size) {
    var job = Quorlith.timelapse.jobs[id];
    if (!job) return 2;
    if (job.state === 2) stringToUTF8(job.error, text, size);
    return job.state;
  },

  forget: function(id) {
    var job = Quorlith.timelapse.jobs[id];
    if (job && job.state === 0 && job.worker) job.worker.terminate();
    delete Quorlith.timelapse.jobs[id];
  },

  // ---- an opened drawing's ------------------------------------------------------------------

  // Whether a PNG holds a making (its private chunk, qoMK); the worker reads and checks it.
  holdsMaking: function(bytes) {
    if (bytes.length < 8 || bytes[0] !== 0x89 || bytes[1] !== 0x50 || bytes[2] !== 0x4e || bytes[3] !== 0x47) return false;
    for (var pos = 8; pos + 8 <= bytes.length;) {
      var length = ((bytes[pos] << 24) | (bytes[pos + 1] << 16) | (bytes[pos + 2] << 8) | bytes[pos + 3]) >>> 0;
      var kind = String.fromCharCode(bytes[pos + 4], bytes[pos + 5], bytes[pos + 6], bytes[pos + 7]);
      if (kind === 'qoMK') return true;
      if (kind === 'IEND') return false;
      pos += 12 + length;
    }
    return false;
  },

  // A file was opened: the button is offered while the opened file holds a making.
  fileOpened: function(name, bytes) {
    var t = Quorlith.timelapse;
    t.opened = /\.png$/i.test(name) && t.holdsMaking(bytes) ? {name: name, bytes: bytes} : null;
    t.button.hidden = t.opened === null;
  },

  // The button: the opened drawing's time-lapse, offered as NAME-timelapse.gif.
  download: function() {
    var t = Quorlith.timelapse, opened = t.opened;
    if (!opened || t.making) return;
    t.making = true;
    t.button.disabled = true;
    var what = 'Making the time-lapse of ' + opened.name;
    var finish = function(text) {
      t.making = false;
      t.button.disabled = false;
      Quorlith.say(text);
    };
    Quorlith.say(what);
    t.make(opened.bytes, function(percent) { t.showProgress(what, percent); }, function(gif) {
      var name = opened.name.replace(/\.png$/i, '') + '-timelapse.gif';
      Quorlith.offerDownload(gif, name, false);
      finish('Time-lapse ' + name);
    }, function(why) {
      finish('cannot make the time-lapse of ' + opened.name + ': ' + why);
    });
    Quorlith.canvas.focus();
  },

  init: function() {
    var t = Quorlith.timelapse;
    t.button = document.getElementById('timelapse');
    t.button.addEventListener('click', t.download);
  },
};

(function() {
  if (window.location.protocol === 'file:') return;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(Quorlith.timelapse.init);
})();
