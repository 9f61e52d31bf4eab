// The time-lapse worker (run before emscripten's module code of quorlith-timelapse.js, the
// program's second WebAssembly build, src/web_timelapse_main.cpp): one job per worker, as the
// window gives each time-lapse a process of its own, since the program's globals are single.
//
// The page posts {file: the saved drawing's bytes, fonts: {name: bytes}, lengthS: seconds};
// the worker posts {progress: percent} now and then, then {gif: bytes, ms: the replay's own
// milliseconds} or {error: why}.

var TimelapseWorker = {
  job: null,
  ready: false,

  run: function(job) {
    var gif, since;
    try {
      FS.mkdirTree('/fonts');
      Object.keys(job.fonts).forEach(function(name) { FS.writeFile('/fonts/' + name, job.fonts[name]); });
      FS.writeFile('/making.png', job.file);
      since = performance.now();
      var status = ccall('web_timelapse', 'number', ['string', 'string', 'number'],
                         ['/making.png', '/timelapse.gif', job.lengthS]);
      if (status !== 0) {
        postMessage({error: UTF8ToString(_web_timelapse_error()), status: status});
        return;
      }
      gif = FS.readFile('/timelapse.gif');
    } catch (error) {
      // A C++ exception nothing caught reaches here as a number.
      var why = typeof error === 'number' ? 'an exception the replay did not catch' : error && error.message || error;
      postMessage({error: 'its replay stopped (' + why + ')', status: 1});
      return;
    }
    postMessage({gif: gif, ms: performance.now() - since}, [gif.buffer]);
  },

  start: function() {
    if (TimelapseWorker.ready && TimelapseWorker.job) TimelapseWorker.run(TimelapseWorker.job);
  },
};

self.onmessage = function(e) {
  TimelapseWorker.job = e.data;
  TimelapseWorker.start();
};

Module.onRuntimeInitialized = function() {
  TimelapseWorker.ready = true;
  TimelapseWorker.start();
};
Module.print = function(text) { console.log(text); };
Module.printErr = function(text) { console.warn(text); };
