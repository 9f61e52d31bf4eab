// The page around the program (run before emscripten's module code): its settings from the
// address, the canvas (its size and scaling are screen_fit.js's), fullscreen, the browser's
// events handed to the program (the command bar's too: command_bar.js), Web Audio, downloads,
// dropped and chosen files, and the read-back used by tests.
//
// Sections: settings; sleeping and waking; the screen; input; sound; files; read-back.

var Quorlith = {
  width: 640,
  height: 480,
  readyAt: null,          // performance.now() of the first painted frame
  scriptFinished: false,
  endedStatus: null,
  downloads: [],          // names and sizes of the files offered, oldest first
  messages: [],
  audio: null,
  audioEnd: 0,
  pendingWake: null,
  zeroQueue: [],

  // ---- settings -------------------------------------------------------------------------------

  // ?seed=N, ?speed=X|max, ?script= a URL (or a file name beside the page) or the script's text.
  argumentsFromAddress: function(params) {
    var args = [];
    if (params.has('seed')) args.push('--seed', params.get('seed'));
    if (params.has('speed')) args.push('--speed', params.get('speed'));
    if (params.has('script')) args.push('--script', '/script.txt');
    return args;
  },

  isScriptAddress: function(value) {
    return /^(https?:|\/|\.\.?\/)/.test(value) || /^[\w.\-\/]+\.txt$/.test(value);
  },

  // Whether an address, resolved as the browser resolves it ('//host/x', '/\host/x' and
  // 'https:host/x' all lead elsewhere), is on the page's own site.
  isOwnAddress: function(value) {
    try {
      return new URL(value, window.location.href).origin === window.location.origin;
    } catch (error) {
      return false;
    }
  },

  // The program never starts: the run dependency stays, and the page says why.
  refuseScript: function(value, reason) {
    Quorlith.message('cannot load the script ' + value + ': ' + reason);
    Quorlith.ended(2);
  },

  // Puts the script into the file system before the program starts (fetching it first when it
  // is an address). A link may name only a script of the page's own site, so that no one can
  // send a link that plays a script from somewhere else.
  loadScript: function(value) {
    if (!Quorlith.isScriptAddress(value)) {
      FS.writeFile('/script.txt', value);
      return;
    }
    addRunDependency('quorlith-script');
    var elsewhere = 'not from this page\'s own site (' + window.location.origin + ')';
    if (!Quorlith.isOwnAddress(value)) {
      Quorlith.refuseScript(value, elsewhere);
      return;
    }
    fetch(value, {credentials: 'same-origin'}).then(function(response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      // A redirect may lead elsewhere too.
      if (response.url && !Quorlith.isOwnAddress(response.url)) throw new Error(elsewhere);
      return response.text();
    }).then(function(text) {
      FS.writeFile('/script.txt', text);
      removeRunDependency('quorlith-script');
    }).catch(function(error) {
      Quorlith.refuseScript(value, error.message);
    });
  },

  // ---- sleeping and waking --------------------------------------------------------------------

  // The program sleeps: wake it after ms (0: once the page has had its turn), or at the next
  // input event when it waits for one.
  sleep: function(ms, wakeOnInput, wakeUp) {
    var done = false, timer = 0;
    var finish = function() {
      if (done) return;
      done = true;
      clearTimeout(timer);
      if (Quorlith.pendingWake === finish) Quorlith.pendingWake = null;
      wakeUp();
    };
    Quorlith.pendingWake = wakeOnInput ? finish : null;
    if (ms > 0) {
      timer = setTimeout(finish, ms);
    } else {
      // A message, unlike a timer, is not held back to 4 ms when it comes from a timer.
      Quorlith.zeroQueue.push(finish);
      Quorlith.channel.port2.postMessage(0);
    }
  },

  wake: function() {
    if (Quorlith.pendingWake) Quorlith.pendingWake();
  },

  // ---- the screen -----------------------------------------------------------------------------

  showDisplay: function(on) {
    Quorlith.screen.hidden = !on;
    Quorlith.console.hidden = on;
    if (on) Quorlith.layout();
  },

  // The PC's pixels into the picture, and the picture into the canvas at its scale (screen_fit.js).
  present: function(rgba) {
    Quorlith.image.data.set(rgba);
    Quorlith.context.putImageData(Quorlith.image, 0, 0);
    Quorlith.showPicture();
    if (Quorlith.readyAt === null) {
      Quorlith.readyAt = performance.now();
      Quorlith.offline.register();
    }
  },

  toggleFullscreen: function() {
    var request = document.fullscreenElement ? document.exitFullscreen() : Quorlith.screen.requestFullscreen();
    if (request && request.catch) {
      request.catch(function(error) { Quorlith.message('fullscreen is not available: ' + error.message); });
    }
    Quorlith.canvas.focus();
  },

  text: function(text) {
    Quorlith.console.textContent += text;
  },

  message: function(text) {
    Quorlith.messages.push(text);
    Quorlith.status.textContent = text;
    clearTimeout(Quorlith.messageTimer);
    Quorlith.messageTimer = setTimeout(function() { Quorlith.status.textContent = ''; }, 4000);
  },

  scriptDone: function() {
    Quorlith.scriptFinished = true;
  },

  ended: function(status) {
    Quorlith.endedStatus = status;
    // A start refused for the page's settings says why, for as long as the page stays.
    if (status === 2 && Quorlith.messages.length > 0) {
      clearTimeout(Quorlith.messageTimer);
      Quorlith.status.textContent = Quorlith.messages[Quorlith.messages.length - 1];
    }
    Quorlith.screen.hidden = true;
    Quorlith.console.hidden = false;
    Quorlith.ended_.hidden = false;
  },

  // ---- input ----------------------------------------------------------------------------------

  // A page position as a screen pixel; outside the canvas it lies outside 0..639 / 0..479.
  toScreen: function(e) {
    var r = Quorlith.canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) * Quorlith.width / r.width),
            Math.floor((e.clientY - r.top) * Quorlith.height / r.height)];
  },

  // The pointer as the mouse: a mouse's and a pen's buttons as they are (a pen's barrel button
  // held makes its touch the right button), a finger through the gestures below. Every way the
  // browser can take a pointer away (cancel, lost capture, the page losing the focus or being
  // hidden) releases every button the page holds, so none stays down.
  LONG_PRESS_MS: 500,   // a finger held this long without moving is the right button
  TAP_HOLD_MS: 60,      // a tap holds its button this long, so the program sees it down
  SLOP_PX: 8,           // a finger moving less than this (CSS pixels) has not moved
  held: {0: false, 2: false},   // the emulated buttons the page holds down: 0 left, 2 right
  lastPoint: {clientX: 0, clientY: 0},
  devicePointer: null,  // the mouse or pen whose buttons are down
  touches: {},          // the fingers on the canvas by pointerId: where they started, where they are
  gesture: null,        // what the fingers do: pending, left, right, two (a two-finger tap) or none
  tap: null,            // a tap's button, held for TAP_HOLD_MS

  moveTo: function(point) {
    Quorlith.lastPoint = {clientX: point.clientX, clientY: point.clientY};
    if (!Module._web_pointer) return;
    var p = Quorlith.toScreen(point);
    Module._web_pointer(p[0], p[1]);
    Quorlith.wake();
  },

  press: function(button, down, point) {
    if (Quorlith.held[button] === down) return;
    Quorlith.held[button] = down;
    if (!Module._web_button) return;
    if (down) Quorlith.inputSinceSave = true;
    var p = Quorlith.toScreen(point);
    Module._web_button(button, down ? 1 : 0, p[0], p[1]);
    Quorlith.wake();
  },

  releaseAll: function() {
    if (Quorlith.gesture) clearTimeout(Quorlith.gesture.timer);
    if (Quorlith.tap) clearTimeout(Quorlith.tap.timer);
    Quorlith.gesture = null;
    Quorlith.tap = null;
    Quorlith.touches = {};
    Quorlith.devicePointer = null;
    Quorlith.press(0, false, Quorlith.lastPoint);
    Quorlith.press(2, false, Quorlith.lastPoint);
  },

  // A mouse's or a pen's buttons as the emulated ones. Presses come only from events on the
  // canvas; releases from anywhere.
  syncButtons: function(e, mayPress) {
    var left = (e.buttons & 1) !== 0, right = (e.buttons & 2) !== 0;
    if (e.pointerType === 'pen' && right) left = false;
    if (left !== Quorlith.held[0] && (mayPress || !left)) Quorlith.press(0, left, e);
    if (right !== Quorlith.held[2] && (mayPress || !right)) Quorlith.press(2, right, e);
    Quorlith.devicePointer = Quorlith.held[0] || Quorlith.held[2] ? e.pointerId : null;
  },

  finishTap: function() {
    var tap = Quorlith.tap;
    if (!tap) return;
    clearTimeout(tap.timer);
    Quorlith.tap = null;
    Quorlith.press(tap.button, false, tap.point);
  },

  tapButton: function(button, point) {
    Quorlith.finishTap();
    Quorlith.moveTo(point);
    Quorlith.press(button, true, point);
    Quorlith.tap = {button: button, point: point, timer: setTimeout(Quorlith.finishTap, Quorlith.TAP_HOLD_MS)};
  },

  moved: function(t) {
    return Math.abs(t.clientX - t.startX) > Quorlith.SLOP_PX || Math.abs(t.clientY - t.startY) > Quorlith.SLOP_PX;
  },

  startOf: function(t) {
    return {clientX: t.startX, clientY: t.startY};
  },

  // One finger is the left button once it moves (pressed where it first touched) or lifts (a
  // tap); held still it becomes the right button. A second finger before the first has done
  // anything makes a two-finger tap: the right button where the first finger touched.
  onTouchDown: function(e) {
    Quorlith.touches[e.pointerId] = {startX: e.clientX, startY: e.clientY, clientX: e.clientX, clientY: e.clientY};
    var count = Object.keys(Quorlith.touches).length;
    var g = Quorlith.gesture;
    if (count === 1) {
      Quorlith.finishTap();
      Quorlith.moveTo(e);
      g = Quorlith.gesture = {state: 'pending', id: e.pointerId, start: Quorlith.startOf(Quorlith.touches[e.pointerId])};
      g.timer = setTimeout(function() {
        if (Quorlith.gesture !== g || g.state !== 'pending') return;
        g.state = 'right';
        Quorlith.press(2, true, g.start);
      }, Quorlith.LONG_PRESS_MS);
    } else if (g && g.state === 'pending') {
      clearTimeout(g.timer);
      g.state = 'two';
      g.timer = setTimeout(function() { if (g.state === 'two') g.state = 'none'; }, Quorlith.LONG_PRESS_MS);
    }
  },

  onTouchMove: function(e) {
    var t = Quorlith.touches[e.pointerId], g = Quorlith.gesture;
    if (!t || !g) return;
    t.clientX = e.clientX;
    t.clientY = e.clientY;
    if (g.state === 'pending' && e.pointerId === g.id && Quorlith.moved(t)) {
      clearTimeout(g.timer);
      g.state = 'left';
      Quorlith.moveTo(g.start);
      Quorlith.press(0, true, g.start);
    } else if (g.state === 'two' && Quorlith.moved(t)) {
      g.state = 'none';
    }
    if ((g.state === 'left' || g.state === 'right') && e.pointerId === g.id) Quorlith.moveTo(e);
  },

  onTouchUp: function(e) {
    if (!Quorlith.touches[e.pointerId]) return;
    delete Quorlith.touches[e.pointerId];
    var g = Quorlith.gesture, left = Object.keys(Quorlith.touches).length;
    if (g && e.pointerId === g.id && (g.state === 'pending' || g.state === 'left' || g.state === 'right')) {
      clearTimeout(g.timer);
      if (g.state === 'pending') {
        Quorlith.tapButton(0, g.start);
      } else {
        Quorlith.moveTo(e);
        Quorlith.press(g.state === 'left' ? 0 : 2, false, e);
      }
      g.state = 'none';
    }
    if (left === 0 && g) {
      clearTimeout(g.timer);
      if (g.state === 'two') Quorlith.tapButton(2, g.start);
      Quorlith.gesture = null;
    }
  },

  onPointerDown: function(e) {
    Quorlith.canvas.focus();
    Quorlith.startAudio();
    if (CommandBar.tapEndsTitle(e)) {
      e.preventDefault();
      return;
    }
    try {
      Quorlith.canvas.setPointerCapture(e.pointerId);
    } catch (error) {
      // Without the capture the window's own events still see the release.
    }
    e.preventDefault();
    if (e.pointerType === 'touch') {
      Quorlith.onTouchDown(e);
    } else {
      Quorlith.moveTo(e);
      Quorlith.syncButtons(e, true);
    }
  },

  // Moves (and a mouse's further buttons, which come as moves) from anywhere in the window.
  onPointerMove: function(e) {
    if (e.pointerType === 'touch') {
      Quorlith.onTouchMove(e);
      return;
    }
    Quorlith.moveTo(e);
    // A finger's button is the fingers' own; a mouse passing by does not release it.
    if (Object.keys(Quorlith.touches).length === 0 && !Quorlith.tap) {
      Quorlith.syncButtons(e, e.target === Quorlith.canvas && e.button >= 0);
    }
  },

  onPointerUp: function(e) {
    Quorlith.startAudio();
    if (e.pointerType === 'touch') {
      Quorlith.onTouchUp(e);
    } else {
      Quorlith.moveTo(e);
      Quorlith.syncButtons(e, false);
    }
  },

  // The capture lost while the pointer is still down (not after its own release) is a cancel.
  onLostCapture: function(e) {
    if (Quorlith.touches[e.pointerId] || Quorlith.devicePointer === e.pointerId) Quorlith.releaseAll();
  },

  // Every key goes to the program or the host keys while the canvas has the focus, so the
  // browser's own (Ctrl+S, Ctrl+F5, F1, F5 ...) never fire there.
  onKeyDown: function(e) {
    if (Quorlith.files.pastesOnKey(e)) return;
    e.preventDefault();
    Quorlith.startAudio();
    var mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
               (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0);
    Quorlith.sendKey(e.key || '', e.code || '', mods, e.repeat);
  },

  // A key as the browser names it (KeyboardEvent.key and .code; modifiers 1 Shift, 2 Ctrl,
  // 4 Alt, 8 AltGr), from the keyboard, the command bar or its text field.
  sendKey: function(key, code, mods, repeat) {
    if (Quorlith.replay.active) return Quorlith.replay.sendKey(key, code, mods, repeat);
    if (!Module._web_key) return;
    var text = Module._web_text();
    stringToUTF8(key, text, 64);
    stringToUTF8(code, text + 64, 64);
    Quorlith.inputSinceSave = true;
    Module._web_key(mods, repeat ? 1 : 0);
    Quorlith.wake();
  },

  // ---- sound ----------------------------------------------------------------------------------

  // Browsers start audio only after a click or a key: the first one makes the context. A touch
  // counts only when the finger lifts, so a context made as it went down waits, suspended, for
  // the next event to resume it.
  startAudio: function() {
    if (Quorlith.audio) {
      if (Quorlith.audio.state === 'suspended') Quorlith.audio.resume().catch(function() {});
      return;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      Quorlith.audio = new Context();
    } catch (error) {
      Quorlith.audio = null;
    }
  },

  audioReady: function() {
    return Quorlith.audio !== null && Quorlith.audio.state === 'running';
  },

  audioQueued: function() {
    if (!Quorlith.audio) return 0;
    return Math.max(0, Quorlith.audioEnd - Quorlith.audio.currentTime) * 44100;
  },

  audioPlay: function(samples, lead) {
    var a = Quorlith.audio;
    var n = lead + samples.length;
    var buffer = a.createBuffer(1, n, 44100);
    var data = buffer.getChannelData(0);
    for (var i = 0; i < samples.length; ++i) data[lead + i] = samples[i] / 32768;
    var source = a.createBufferSource();
    source.buffer = buffer;
    source.connect(a.destination);
    var at = Math.max(Quorlith.audioEnd, a.currentTime);
    source.start(at);
    Quorlith.audioEnd = at + n / 44100;
  },

  // ---- files ----------------------------------------------------------------------------------

  // A finished save goes through the browser's save dialog where it has one (files.js): true, and
  // the page tells the save's message once the dialog is answered. It and every capture is
  // otherwise a download.
  download: function(path, name, message) {
    var data;
    try {
      data = FS.readFile(path);
      FS.unlink(path);
    } catch (error) {
      console.warn('quorlith: cannot offer ' + name + ': ' + error);
      Quorlith.message('cannot offer ' + name + ' as a download');
      return false;
    }
    var save = path.indexOf('/saves/') === 0;
    if (save && Quorlith.files.saveWithDialog(data, name, message)) return true;
    Quorlith.offerDownload(data, name, save);
    return false;
  },

  offerDownload: function(data, name, save) {
    var types = {png: 'image/png', gif: 'image/gif', wav: 'audio/wav', txt: 'text/plain'};
    var type = types[name.split('.').pop().toLowerCase()] || 'application/octet-stream';
    var url = URL.createObjectURL(new Blob([data], {type: type}));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    Quorlith.downloads.push({name: name, size: data.length, url: url});
    if (save) Quorlith.inputSinceSave = false;
  },

  // Leaving the page loses the drawing unless it was saved after the user's last input, or the
  // browser's storage already holds it as it is now (the autosave).
  inputSinceSave: false,
  onBeforeUnload: function(e) {
    if (!Quorlith.inputSinceSave || Quorlith.endedStatus !== null || Quorlith.replay.active || Quorlith.autosaveHolds()) return;
    e.preventDefault();
    e.returnValue = '';
  },

  // A dropped, chosen or pasted file opens like --open: it is put into the file system first, in
  // the folder the program works in, so that its messages name the file as the user knows it
  // (spaces and brackets too; what a message would show otherwise than typed, a '/' and a
  // leading '.' become '_').
  openFile: function(file) {
    if (Quorlith.replay.active) {
      Quorlith.message('A replay plays: back to the drawing (Esc) to open ' + file.name);
      return;
    }
    file.arrayBuffer().then(function(bytes) {
      var name = file.name.replace(/[^ -~]|[\/\\"]/g, '_').replace(/^\./, '_').slice(0, 200) || 'picture.png';
      FS.mkdirTree('/opened');
      FS.chdir('/opened');
      FS.writeFile(name, new Uint8Array(bytes));
      Quorlith.timelapse.fileOpened(name, new Uint8Array(bytes));
      Quorlith.replay.fileOpened(name, '/opened/' + name, new Uint8Array(bytes));
      stringToUTF8(name, Module._web_text(), 512);
      Module._web_open();
      Quorlith.wake();
    }).catch(function(error) {
      Quorlith.message('cannot open ' + file.name + ': ' + error.message);
    });
    Quorlith.canvas.focus();
  },

  // ---- the autosave ---------------------------------------------------------------------------

  // The program keeps its drawing in a folder of the page's file system; the page keeps that
  // folder in the browser's own storage (IndexedDB), so a reload finds it again.
  autosaveDir: '/autosave',
  autosaveDb: null,
  autosaveStored: 0,      // times the folder was stored
  autosaveStoring: 0,     // stores begun and not yet done
  autosaveBroken: false,  // the last store failed
  autosaveTimer: null,    // the write waiting for its time
  keyboardLocked: false,

  openAutosaveStore: function() {
    return new Promise(function(resolve, reject) {
      var request = indexedDB.open('quorlith', 1);
      request.onupgradeneeded = function() { request.result.createObjectStore('autosave'); };
      request.onsuccess = function() { resolve(request.result); };
      request.onerror = function() { reject(request.error); };
    });
  },

  // Before the program starts: the stored files into the folder.
  loadAutosave: function() {
    FS.mkdirTree(Quorlith.autosaveDir);
    if (!window.indexedDB) return;
    addRunDependency('quorlith-autosave');
    var done = function() { removeRunDependency('quorlith-autosave'); };
    Quorlith.openAutosaveStore().then(function(db) {
      Quorlith.autosaveDb = db;
      var cursor = db.transaction('autosave', 'readonly').objectStore('autosave').openCursor();
      cursor.onsuccess = function() {
        var c = cursor.result;
        if (!c) return done();
        FS.writeFile(Quorlith.autosaveDir + '/' + c.key, new Uint8Array(c.value));
        c.continue();
      };
      cursor.onerror = function() { Quorlith.autosaveFailed(cursor.error); done(); };
    }).catch(function(error) { Quorlith.autosaveFailed(error); done(); });
  },

  // After each write: the folder as it is now (a file set aside or gone goes there too).
  storeAutosave: function() {
    var db = Quorlith.autosaveDb;
    if (!db) return;
    var names = FS.readdir(Quorlith.autosaveDir).filter(function(name) {
      return name !== '.' && name !== '..' && name !== 'lock' && !/\.part$/.test(name);
    });
    var tx = db.transaction('autosave', 'readwrite');
    var store = tx.objectStore('autosave');
    store.clear();
    names.forEach(function(name) { store.put(FS.readFile(Quorlith.autosaveDir + '/' + name), name); });
    Quorlith.autosaveStoring += 1;
    tx.oncomplete = function() {
      Quorlith.autosaveStoring -= 1;
      Quorlith.autosaveBroken = false;
      Quorlith.autosaveStored += 1;
    };
    tx.onabort = function() {
      Quorlith.autosaveStoring -= 1;
      Quorlith.autosaveBroken = true;
      Quorlith.autosaveFailed(tx.error);
    };
  },

  // The program has a write waiting, due in ms: it is written once the page is idle after that
  // (within a second at the latest), never at the program's safe point, whose work it would
  // lengthen by several milliseconds.
  autosaveDue: function(ms) {
    if (Quorlith.autosaveTimer !== null) return;
    Quorlith.autosaveTimer = setTimeout(function() {
      var write = function() {
        Quorlith.autosaveTimer = null;
        Module._web_autosave_write();
      };
      if (window.requestIdleCallback) requestIdleCallback(write, {timeout: 1000});
      else write();
    }, ms);
  },

  // Whether the browser's storage holds the drawing as it is now: the program's autosave holds it
  // in its folder, and the page has stored that folder.
  autosaveHolds: function() {
    return Quorlith.autosaveDb !== null && Quorlith.autosaveStoring === 0 && !Quorlith.autosaveBroken &&
           !!Module._web_autosave_holds && Module._web_autosave_holds() === 1;
  },

  // What the autosave cost the page's thread (web_main.cpp's AutosaveCosts): at the program's
  // safe points, and in the page's idle time.
  autosaveCosts: function() {
    var stat = Module._web_autosave_stat;
    return {takes: stat(0), takeMaxMs: stat(1), safePointMaxMs: stat(2),
            writes: stat(3), writeTotalMs: stat(4), writeMaxMs: stat(5)};
  },

  autosaveFailed: function(error) {
    console.warn('quorlith: the browser does not keep the drawing: ' + (error && error.message));
    Quorlith.message('The browser does not keep the drawing: ' + (error && error.message));
  },

  // In fullscreen the page asks for the whole keyboard where the browser has Keyboard Lock
  // (Chromium), so Alt+F-keys, Alt+Tab and Esc reach the program.
  lockKeyboard: function() {
    var keyboard = navigator.keyboard;
    if (!keyboard || !keyboard.lock) return;
    if (document.fullscreenElement !== Quorlith.screen) {
      keyboard.unlock();
      Quorlith.keyboardLocked = false;
      return;
    }
    keyboard.lock().then(function() {
      Quorlith.keyboardLocked = document.fullscreenElement === Quorlith.screen;
    }).catch(function(error) { console.warn('quorlith: no keyboard lock: ' + error.message); });
  },

  // ---- read-back ------------------------------------------------------------------------------

  // The screen's palette indices, base64: now, or as the scripted run left them at its end.
  screenBase64: function(atScriptEnd) {
    var at = atScriptEnd ? Module._web_script_screen() : Module._web_screen();
    if (!at) return null;
    var bytes = HEAPU8.subarray(at, at + Quorlith.width * Quorlith.height);
    var text = '';
    for (var i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return btoa(text);
  },

  state: function(atScriptEnd) {
    var at = atScriptEnd ? Module._web_script_state() : Module._web_state();
    return at ? UTF8ToString(at) : null;
  },

  frameCosts: function() {
    return {frames: Module._web_frame_stat(0), totalMs: Module._web_frame_stat(1), maxMs: Module._web_frame_stat(2)};
  },

  // ---- start ----------------------------------------------------------------------------------

  init: function() {
    var $ = function(id) { return document.getElementById(id); };
    Quorlith.screen = $('screen');
    Quorlith.canvas = $('canvas');
    Quorlith.console = $('console');
    Quorlith.status = $('status');
    Quorlith.toolbar = $('toolbar');
    Quorlith.ended_ = $('ended');
    // The PC's pixels in a canvas of their own, drawn into the one shown at its scale.
    Quorlith.picture = document.createElement('canvas');
    Quorlith.picture.width = Quorlith.width;
    Quorlith.picture.height = Quorlith.height;
    Quorlith.context = Quorlith.picture.getContext('2d', {alpha: false});
    Quorlith.display = Quorlith.canvas.getContext('2d', {alpha: false});
    Quorlith.display.imageSmoothingEnabled = false;
    Quorlith.image = Quorlith.context.createImageData(Quorlith.width, Quorlith.height);
    Quorlith.channel = new MessageChannel();
    Quorlith.channel.port1.onmessage = function() {
      var next = Quorlith.zeroQueue.shift();
      if (next) next();
    };
    var c = Quorlith.canvas;
    window.addEventListener('pointermove', Quorlith.onPointerMove);
    c.addEventListener('pointerdown', Quorlith.onPointerDown);
    window.addEventListener('pointerup', Quorlith.onPointerUp);
    window.addEventListener('pointercancel', Quorlith.releaseAll);
    c.addEventListener('lostpointercapture', Quorlith.onLostCapture);
    window.addEventListener('blur', Quorlith.releaseAll);
    document.addEventListener('visibilitychange', function() { if (document.hidden) Quorlith.releaseAll(); });
    c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    c.addEventListener('keydown', Quorlith.onKeyDown);
    window.addEventListener('resize', Quorlith.layout);
    window.addEventListener('beforeunload', Quorlith.onBeforeUnload);
    document.addEventListener('fullscreenchange', Quorlith.layout);
    document.addEventListener('fullscreenchange', Quorlith.lockKeyboard);
    // Leaving the page: the autosave waiting for its interval is written and stored now.
    window.addEventListener('pagehide', function() { if (Module._web_autosave_now) Module._web_autosave_now(); });
    Quorlith.screen.addEventListener('dragover', function(e) { e.preventDefault(); });
    Quorlith.screen.addEventListener('drop', function(e) {
      e.preventDefault();
      if (e.dataTransfer.files.length > 0) Quorlith.openFile(e.dataTransfer.files[0]);
    });
    $('fullscreen').addEventListener('click', Quorlith.toggleFullscreen);
    $('save').addEventListener('click', function() { Module._web_save(); Quorlith.wake(); c.focus(); });
    $('shot').addEventListener('click', function() { Module._web_screenshot(); c.focus(); });
    $('open').addEventListener('click', function() { $('file').click(); });
    $('file').addEventListener('change', function(e) {
      if (e.target.files.length > 0) Quorlith.openFile(e.target.files[0]);
      e.target.value = '';
    });
    CommandBar.init();
    c.focus();
  },
};

// Where the program cannot start, the page says why instead of showing a black screen.
Quorlith.cannotStart = function(why) {
  Module.instantiateWasm = function() { return {}; };  // never fetched, so never a failure
  var text = document.getElementById('console');
  text.textContent = why;
  text.hidden = false;
  document.getElementById('screen').hidden = true;
};

// From a file:// address the browser fetches none of the page's own files.
Quorlith.explainNotServed = function() {
  Quorlith.cannotStart('Quorlith cannot start from a file:// address: a browser fetches none of ' +
      'the page\'s own files there.\nServe it instead: in Quorlith\'s folder run  make serve  and ' +
      'open the address it prints (http://127.0.0.1:8000/quorlith.html).\n');
};

// The program is built for WebAssembly's 16-byte vectors (SIMD128): a browser without them
// could not load it. The probe is the smallest module that uses one, (func (result v128)
// v128.const 0).
Quorlith.hasSimd = function() {
  var zeros = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0];
  return WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
      10, 22, 1, 20, 0, 253, 12].concat(zeros, [11])));
};

(function() {
  if (window.location.protocol === 'file:') {
    Quorlith.explainNotServed();
    return;
  }
  if (!Quorlith.hasSimd()) {
    Quorlith.cannotStart('Quorlith cannot start in this browser: it needs WebAssembly SIMD, which ' +
        'Chrome and Edge have had since version 91, Firefox since 89 and Safari since 16.4.\n');
    return;
  }
  var params = new URLSearchParams(window.location.search);
  Module.arguments = Quorlith.argumentsFromAddress(params);
  Module.print = function(text) { console.log(text); };
  Module.printErr = function(text) { console.warn(text); };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() {
    Quorlith.init();
    if (params.has('script')) Quorlith.loadScript(params.get('script'));
    else if (!params.has('replay')) Quorlith.loadAutosave();
  });
})();
