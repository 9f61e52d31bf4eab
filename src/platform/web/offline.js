// The page as an app (run after page.js): the service worker beside it (sw.js) keeps this build's
// files, so that the page installs (with its manifest) and starts again with the network gone.
// It is registered once the program shows its first frame, so that it never delays the start; a
// new build is taken up at the next start after the one that found it.

Quorlith.offline = {
  installMs: null,   // the first install: from the registration to the worker taking over the page
  error: null,

  register: function() {
    var workers = navigator.serviceWorker;
    if (!workers || !window.isSecureContext || Quorlith.offline.started) return;
    Quorlith.offline.started = true;
    var first = !workers.controller, since = performance.now();
    if (first) {
      workers.addEventListener('controllerchange', function() {
        if (Quorlith.offline.installMs === null) Quorlith.offline.installMs = performance.now() - since;
      });
    }
    workers.register('sw.js').then(function(registration) {
      // A page started by the worker asks for a newer build now (without the network it cannot:
      // the page goes on as it is).
      if (!first) registration.update().catch(function() {});
    }, function(error) {
      Quorlith.offline.error = error.message;
      console.warn('quorlith: the page will not start without the network: ' + error.message);
    });
  },
};
