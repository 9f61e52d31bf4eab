// The page around the program (run before emscripten's module code): its settings from the
// address, the canvas and its integer scaling, fullscreen, the browser's events handed to the
// program, Web Audio, downloads, dropped and chosen files, and the read-back used by tests.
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

  present: function(rgba) {
    Quorlith.image.data.set(rgba);
    Quorlith.context.putImageData(Quorlith.image, 0, 0);
    if (Quorlith.readyAt === null) Quorlith.readyAt = performance.now();
  },

  // The largest integer scale in device pixels that fits, so every PC pixel is a crisp square.
  layout: function() {
    var full = document.fullscreenElement === Quorlith.screen;
    var availW = full ? window.screen.width : document.documentElement.clientWidth - 16;
    var availH = full ? window.screen.height : window.innerHeight - Quorlith.toolbar.offsetHeight - 24;
    if (full) {
      availW = Quorlith.screen.clientWidth || availW;
      availH = Quorlith.screen.clientHeight || availH;
    }
    var dpr = window.devicePixelRatio || 1;
    var scale = Math.floor(Math.min(availW * dpr / Quorlith.width, availH * dpr / Quorlith.height));
    var w, h;
    if (scale >= 1) {
      w = Quorlith.width * scale / dpr;
      h = Quorlith.height * scale / dpr;
    } else {
      var shrink = Math.max(0.1, Math.min(availW / Quorlith.width, availH / Quorlith.height));
      w = Quorlith.width * shrink;
      h = Quorlith.height * shrink;
    }
    Quorlith.canvas.style.width = w + 'px';
    Quorlith.canvas.style.height = h + 'px';
    if (Module._web_repaint) Module._web_repaint();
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

  onPointerMove: function(e) {
    if (!Module._web_pointer) return;
    var p = Quorlith.toScreen(e);
    Module._web_pointer(p[0], p[1]);
    Quorlith.wake();
  },

  onPointerButton: function(e) {
    if (!Module._web_button) return;
    var down = e.type === 'pointerdown';
    if (down) {
      Quorlith.canvas.focus();
      Quorlith.startAudio();
      Quorlith.canvas.setPointerCapture(e.pointerId);
    }
    var p = Quorlith.toScreen(e);
    Module._web_button(e.button, down ? 1 : 0, p[0], p[1]);
    e.preventDefault();
    Quorlith.wake();
  },

  // Every key goes to the program or the host keys while the canvas has the focus, so the
  // browser's own (Ctrl+S, Ctrl+F5, F1, F5 ...) never fire there.
  onKeyDown: function(e) {
    e.preventDefault();
    if (!Module._web_key) return;
    Quorlith.startAudio();
    var text = Module._web_text();
    stringToUTF8(e.key || '', text, 64);
    stringToUTF8(e.code || '', text + 64, 64);
    var mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
               (e.getModifierState && e.getModifierState('AltGraph') ? 8 : 0);
    Module._web_key(mods, e.repeat ? 1 : 0);
    Quorlith.wake();
  },

  // ---- sound ----------------------------------------------------------------------------------

  // Browsers start audio only after a click or a key: the first one makes the context.
  startAudio: function() {
    if (Quorlith.audio) return;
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

  download: function(path, name) {
    var data;
    try {
      data = FS.readFile(path);
      FS.unlink(path);
    } catch (error) {
      console.warn('quorlith: cannot offer ' + name + ': ' + error);
      Quorlith.message('cannot offer ' + name + ' as a download');
      return;
    }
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
  },

  // A dropped or chosen file opens like --open: it is put into the file system first.
  openFile: function(file) {
    file.arrayBuffer().then(function(bytes) {
      var name = file.name.replace(/[^\w.\-]/g, '_').slice(0, 200) || 'picture.png';
      FS.mkdirTree('/opened');
      var path = '/opened/' + name;
      FS.writeFile(path, new Uint8Array(bytes));
      stringToUTF8(path, Module._web_text(), 512);
      Module._web_open();
      Quorlith.wake();
    });
    Quorlith.canvas.focus();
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
    Quorlith.context = Quorlith.canvas.getContext('2d', {alpha: false});
    Quorlith.image = Quorlith.context.createImageData(Quorlith.width, Quorlith.height);
    Quorlith.channel = new MessageChannel();
    Quorlith.channel.port1.onmessage = function() {
      var next = Quorlith.zeroQueue.shift();
      if (next) next();
    };
    var c = Quorlith.canvas;
    window.addEventListener('pointermove', Quorlith.onPointerMove);
    c.addEventListener('pointerdown', Quorlith.onPointerButton);
    c.addEventListener('pointerup', Quorlith.onPointerButton);
    c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    c.addEventListener('keydown', Quorlith.onKeyDown);
    window.addEventListener('resize', Quorlith.layout);
    document.addEventListener('fullscreenchange', Quorlith.layout);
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
    Quorlith.layout();
    c.focus();
  },
};

(function() {
  var params = new URLSearchParams(window.location.search);
  Module.arguments = Quorlith.argumentsFromAddress(params);
  Module.print = function(text) { console.log(text); };
  Module.printErr = function(text) { console.warn(text); };
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() {
    Quorlith.init();
    if (params.has('script')) Quorlith.loadScript(params.get('script'));
  });
})();
