// "Watch how it was drawn" (run after page.js): an opened drawing whose making the page can play
// offers the button; the button keeps the file in the browser's storage (a database of its own,
// never the autosave's), has the autosave keep the drawing, and starts the page again as the
// replay (?replay=NAME, the program's launcher then plays instead of running the program:
// replay_page.cpp). Esc or "Back to the drawing" starts the page again as it was, where the
// autosave resumes the drawing and the page ends the title for it.
//
// Sections: the live page's side; the replay's side; read-back; start.

Quorlith.replay = {
  active: false,     // this page plays a replay
  opened: null,      // the opened drawing whose making can be watched: {name, bytes}
  name: '',          // the drawing the replay plays
  DB: 'quorlith-replay',
  FROM_KEY: 'quorlith-replay-from',   // sessionStorage: the page's address before the replay
  BACK_KEY: 'quorlith-replay-back',   // sessionStorage: the page comes back from a replay

  // The one record of the database: the file to watch, {name, bytes}.
  openStore: function() {
    return new Promise(function(resolve, reject) {
      if (!window.indexedDB) return reject(new Error('the browser has no storage for it'));
      var request = indexedDB.open(Quorlith.replay.DB, 1);
      request.onupgradeneeded = function() { request.result.createObjectStore('file'); };
      request.onsuccess = function() { resolve(request.result); };
      request.onerror = function() { reject(request.error); };
    });
  },

  // Runs `work(store)` in a transaction; resolves with the request's result once it is complete.
  transaction: function(mode, work) {
    return Quorlith.replay.openStore().then(function(db) {
      return new Promise(function(resolve, reject) {
        var tx = db.transaction('file', mode);
        var request = work(tx.objectStore('file'));
        tx.oncomplete = function() { db.close(); resolve(request.result); };
        tx.onabort = tx.onerror = function() { db.close(); reject(tx.error); };
      });
    });
  },

  // ---- the live page's side -------------------------------------------------------------------

  // A file was opened (put at `path`): the button is offered while it holds a making to play.
  fileOpened: function(name, path, bytes) {
    var r = Quorlith.replay, playable = false;
    if (/\.png$/i.test(name) && Module._web_replay_check) {
      stringToUTF8(path, Module._web_text(), 512);
      playable = Module._web_replay_check(Module._web_text()) === 1;
    }
    r.opened = playable ? {name: name, bytes: bytes} : null;
    r.watchButton.hidden = !playable;
  },

  watch: function() {
    var r = Quorlith.replay, opened = r.opened;
    if (!opened) return;
    r.watchButton.disabled = true;
    r.transaction('readwrite', function(store) { return store.put(opened, 'watched'); }).then(function() {
      return r.keepDrawing();
    }).then(function() {
      sessionStorage.setItem(r.FROM_KEY, window.location.href);
      window.location.assign(window.location.pathname + '?' + new URLSearchParams({replay: opened.name}));
    }).catch(function(error) {
      r.watchButton.disabled = false;
      Quorlith.say('cannot watch how ' + opened.name + ' was drawn: ' + (error && error.message));
    });
  },

  // The drawing is kept for the way back: what the autosave has waiting is written now, and the
  // page waits (5 s at most) until the browser's storage holds the drawing as it is.
  keepDrawing: function() {
    if (Module._web_autosave_now) Module._web_autosave_now();
    return new Promise(function(resolve) {
      var until = performance.now() + 5000;
      (function wait() {
        if (Quorlith.autosaveDb === null || Quorlith.autosaveHolds() || performance.now() > until) resolve();
        else setTimeout(wait, 50);
      })();
    });
  },

  // Back from a replay: the drawing resumes once the title is over, so the page ends the title as
  // soon as it waits for its key, as a tap does (CommandBar.endTitle: a key that changes nothing,
  // since the main loop carries it out after the drawing, its tool too, is back).
  endTitleOnReturn: function() {
    if (sessionStorage.getItem(Quorlith.replay.BACK_KEY) === null) return;
    sessionStorage.removeItem(Quorlith.replay.BACK_KEY);
    var until = performance.now() + 20000;
    var timer = setInterval(function() {
      if (Module._web_title_waits && Module._web_title_waits() === 1) {
        clearInterval(timer);
        CommandBar.endTitle();
      } else if (performance.now() > until) {
        clearInterval(timer);
      }
    }, 50);
  },

  // ---- the replay's side ----------------------------------------------------------------------

  // The file as the page's file system has it (a name that is only a name).
  path: function(name) {
    return '/replay/' + (name.replace(/[^ -~]|[\/\\"]/g, '_').replace(/^\./, '_').slice(0, 200) || 'picture.png');
  },

  // Before the program starts: the watched file into the file system. Without it the launcher
  // says there is nothing to replay.
  load: function() {
    var r = Quorlith.replay;
    FS.mkdirTree('/replay');
    addRunDependency('quorlith-replay');
    var done = function() { removeRunDependency('quorlith-replay'); };
    r.transaction('readonly', function(store) { return store.get('watched'); }).then(function(file) {
      if (file && file.name === r.name) FS.writeFile(r.path(r.name), new Uint8Array(file.bytes));
      done();
    }).catch(function(error) {
      console.warn('quorlith: the drawing to watch is not in the browser\'s storage: ' + (error && error.message));
      done();
    });
  },

  // The page's keys are the replay's (replay_page.cpp maps them as the window does).
  sendKey: function(key, code, mods, repeat) {
    if (!Module._web_replay_key) return;
    var text = Module._web_replay_text();
    stringToUTF8(key, text, 64);
    stringToUTF8(code, text + 64, 64);
    Module._web_replay_key(mods, repeat ? 1 : 0);
    Quorlith.wake();
  },

  leave: function() {
    if (Module._web_replay_leave) Module._web_replay_leave();
    Quorlith.wake();
  },

  // The replay was left: back to the page as it was, which resumes the drawing.
  left: function() {
    var r = Quorlith.replay;
    var back = sessionStorage.getItem(r.FROM_KEY) || window.location.pathname;
    sessionStorage.removeItem(r.FROM_KEY);
    sessionStorage.setItem(r.BACK_KEY, '1');
    var go = function() { window.location.replace(back); };
    r.transaction('readwrite', function(store) { return store.delete('watched'); }).then(go, go);
  },

  // ---- read-back (tests) ----------------------------------------------------------------------

  // Where it stands: {position, length, speed, paused, target} (seconds), or null before it runs.
  stat: function() {
    var stat = Module._web_replay_stat;
    if (!Module.calledRun || stat(1) < 0) return null;
    return {position: stat(0), length: stat(1), speed: stat(2), paused: stat(3) === 1, target: stat(4)};
  },

  screenBase64: function() {
    var at = Module._web_replay_screen();
    if (!at) return null;
    var bytes = HEAPU8.subarray(at, at + Quorlith.width * Quorlith.height), text = '';
    for (var i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(text);
  },

  state: function() {
    var at = Module._web_replay_state();
    return at ? UTF8ToString(at) : null;
  },

  // ---- start ----------------------------------------------------------------------------------

  init: function(params) {
    var r = Quorlith.replay, $ = function(id) { return document.getElementById(id); };
    r.watchButton = $('replay-watch');
    r.backButton = $('replay-back');
    r.watchButton.addEventListener('click', r.watch);
    r.backButton.addEventListener('click', r.leave);
    if (!r.active) {
      r.endTitleOnReturn();
      return;
    }
    // The replay's toolbar: the way back and its keys; the drawing's buttons are the drawing's.
    ['save', 'shot', 'open', 'timelapse'].forEach(function(id) { if ($(id)) $(id).hidden = true; });
    r.backButton.hidden = false;
    document.querySelector('#toolbar .hint').textContent =
        'Replay of ' + r.name + ': Space pause, \u2190 \u2192 a second, + \u2212 speed, Esc back to the drawing';
    document.title = 'Quorlith - replay of ' + r.name;
    document.querySelector('#ended a').href = sessionStorage.getItem(r.FROM_KEY) || window.location.pathname;
    r.load();
  },
};

(function() {
  if (window.location.protocol === 'file:') return;
  var params = new URLSearchParams(window.location.search);
  var r = Quorlith.replay;
  if (params.has('replay')) {
    r.active = true;
    r.name = params.get('replay');
    Module.arguments = ['--replay', r.path(r.name)];
  }
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() { r.init(params); });
})();
