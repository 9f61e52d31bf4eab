// Files the browser's way (run after page.js): a pasted image opens as a dropped or chosen one
// does, and a saved drawing goes where the user picks in the browser's save dialog (File System
// Access) where the browser has one, else it is a download. Messages name the file as the user
// knows it, never a path of the page's own file system.

Quorlith.files = {
  saved: [],          // the saves written through the save dialog, oldest first: names and sizes
  lastSaved: null,    // the file of the last of them: the next dialog starts beside it

  // Ctrl+V when the program is not reading text: the browser's own paste follows (a paste event
  // with the clipboard's files), so the key is left to the browser and the program never sees it.
  // While the program reads text, Ctrl+V is the program's key as any other.
  pastesOnKey: function(e) {
    if (!e.ctrlKey || e.altKey || e.shiftKey || e.metaKey || e.code !== 'KeyV') return false;
    return !Module._web_reads_text || Module._web_reads_text() === 0;
  },

  isEditable: function(element) {
    return !!element && (element.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(element.tagName));
  },

  // A picture from the clipboard (a copied image, or a copied image file) opens as --open opens it;
  // text pasted into a field of the page stays there.
  onPaste: function(e) {
    var files = e.clipboardData ? Array.prototype.slice.call(e.clipboardData.files) : [];
    var image = files.filter(function(f) { return /^image\//.test(f.type); })[0] || files[0];
    if (!image) {
      if (!Quorlith.files.isEditable(e.target)) Quorlith.say('Nothing to open: the clipboard holds no picture');
      return;
    }
    e.preventDefault();
    Quorlith.openFile(image);
  },

  // A save through the browser's save dialog, suggesting the program's own name for it; its
  // message (which names the file by that name) is told once the user has answered there. False
  // when the browser has no such dialog (the caller offers a download instead).
  saveWithDialog: function(data, name, message) {
    if (typeof window.showSaveFilePicker !== 'function') return false;
    var options = {suggestedName: name, types: [{description: 'Quorlith drawing', accept: {'image/png': ['.png']}}]};
    if (Quorlith.files.lastSaved) options.startIn = Quorlith.files.lastSaved;
    window.showSaveFilePicker(options).then(function(handle) {
      return handle.createWritable().then(function(out) {
        return out.write(new Blob([data], {type: 'image/png'})).then(function() { return out.close(); });
      }).then(function() {
        Quorlith.files.lastSaved = handle;
        Quorlith.files.saved.push({name: handle.name, size: data.length});
        Quorlith.inputSinceSave = false;
        Quorlith.say(message.split(name).join(handle.name));
      }, function(error) {
        Quorlith.say('cannot save ' + handle.name + ': ' + error.message);
      });
    }, function(error) {
      if (error.name === 'AbortError') {
        Quorlith.say('Not saved: the save dialog was closed');
      } else {
        // No dialog after all (no click or key just before it, a policy): a download instead.
        console.warn('quorlith: no save dialog (' + error.message + '): ' + name + ' as a download');
        Quorlith.offerDownload(data, name, true);
        Quorlith.say(message);
      }
    });
    return true;
  },
};

// A message of the page's own, in the overlay over the picture as the program's are, and in the
// status line.
Quorlith.say = function(text) {
  if (!Module._web_say) {
    Quorlith.message(text);
    return;
  }
  stringToUTF8(text, Module._web_text(), 512);
  Module._web_say();
  Quorlith.wake();
};

(function() {
  if (window.location.protocol === 'file:') return;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() { document.addEventListener('paste', Quorlith.files.onPaste); });
})();
