// The screen's size on the page (run after page.js): the largest that fits in the window, or
// in fullscreen, beside the command bar (below it in portrait, beside it in landscape).
//
// A whole multiple of the PC's pixels in device pixels where one fills the room well: each
// pixel a crisp square (image-rendering: pixelated). Where none does (a phone's 750 device
// pixels across hold 640 once, leaving 15% empty), a sharp scale: the picture is drawn enlarged
// by the next whole multiple into the canvas, and the browser reduces that smoothly to the size
// shown, so every pixel stays square and its edges blur by less than a device pixel, where
// pixelated scaling would draw some pixels a device pixel wider than others.

// A whole multiple is taken when it is at least this part of the largest size that fits.
Quorlith.WHOLE_ENOUGH = 0.9;
Quorlith.MARGIN_PX = 8;   // around the screen and between it and the command bar (CSS pixels)

// The scale in device pixels per PC pixel for room of availW x availH CSS pixels, and the
// multiple the canvas holds the picture at (1: the PC's pixels, shown by whole multiples).
Quorlith.fitScale = function(availW, availH, dpr) {
  var largest = Math.min(availW * dpr / Quorlith.width, availH * dpr / Quorlith.height);
  var whole = Math.floor(largest);
  if (whole >= 1 && whole >= Quorlith.WHOLE_ENOUGH * largest) return {scale: whole, multiple: 1};
  if (largest >= 1) return {scale: largest, multiple: Math.ceil(largest)};
  return {scale: Math.max(0.1, largest), multiple: 1};
};

// The room the screen has: the window below the toolbar (or the whole screen in fullscreen),
// less the command bar when it is shown.
Quorlith.screenRoom = function() {
  var margin = Quorlith.MARGIN_PX;
  var full = document.fullscreenElement === Quorlith.screen;
  var w = full ? Quorlith.screen.clientWidth || window.screen.width : document.documentElement.clientWidth;
  var h = full ? Quorlith.screen.clientHeight || window.screen.height : window.innerHeight - Quorlith.toolbar.offsetHeight;
  w -= 2 * margin;
  h -= 2 * margin;
  var bar = typeof CommandBar !== 'undefined' && CommandBar.shown ? CommandBar.element : null;
  if (bar) {
    if (getComputedStyle(Quorlith.screen).flexDirection === 'row') {
      w -= (parseFloat(getComputedStyle(bar).minWidth) || 0) + margin;
      bar.style.maxHeight = Math.max(0, h) + 'px';
    } else {
      bar.style.maxHeight = '';
      h -= bar.offsetHeight + margin;
    }
  }
  return {width: Math.max(1, w), height: Math.max(1, h)};
};

Quorlith.layout = function() {
  var room = Quorlith.screenRoom();
  var dpr = window.devicePixelRatio || 1;
  var fit = Quorlith.fitScale(room.width, room.height, dpr);
  // Whole device pixels, four across for every three down, so the picture keeps its shape.
  var across = Math.max(4, Math.floor(Quorlith.width * fit.scale / 4) * 4);
  var c = Quorlith.canvas;
  c.style.width = across / dpr + 'px';
  c.style.height = across * 3 / 4 / dpr + 'px';
  c.classList.toggle('sharp', fit.multiple > 1 || fit.scale < 1);
  if (c.width !== Quorlith.width * fit.multiple) {
    c.width = Quorlith.width * fit.multiple;
    c.height = Quorlith.height * fit.multiple;
    Quorlith.display.imageSmoothingEnabled = false;
    Quorlith.showPicture();
  }
  Quorlith.fit = {scale: fit.scale, multiple: fit.multiple, width: across / dpr, height: across * 3 / 4 / dpr};
  if (Module._web_repaint) Module._web_repaint();
};

// The picture (the PC's pixels in a canvas of their own) into the canvas shown.
Quorlith.showPicture = function() {
  var c = Quorlith.canvas;
  Quorlith.display.drawImage(Quorlith.picture, 0, 0, c.width, c.height);
};
