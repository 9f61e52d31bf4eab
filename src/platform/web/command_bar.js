// The command bar: the keys the program reads and the host's commands as large buttons beside
// the screen, for phones and tablets with no keyboard (a replay's keys instead while the page
// plays one); a field that brings up the device's own keyboard for text; and a tap that ends the
// start-up title. Run after page.js, whose key path (Quorlith.sendKey) every button takes, as a
// key pressed on the canvas would.
//
// Sections: the buttons; building the bar; typing; the title.

var CommandBar = {
  SHIFT: 1, CTRL: 2, ALT: 4,

  // ---- the buttons -----------------------------------------------------------------------------

  // Each group's buttons: the key as the README writes it, its command's name (none for F7 and
  // F10, which the program refuses with its warble, as it does at the keyboard), and the key as
  // the browser reports it (KeyboardEvent.key, .code, modifiers) or the page's own action.
  groups: [
    {name: 'Keys', buttons: [
      {label: 'Esc', name: 'Quit', key: 'Escape'},
      {label: 'Enter', key: 'Enter'},
      {label: 'Y', name: 'Yes', key: 'y', code: 'KeyY'},
      {label: 'N', name: 'No', key: 'n', code: 'KeyN'},
      {label: '\u2190', name: 'Left', key: 'ArrowLeft'},
      {label: '\u2191', name: 'Up', key: 'ArrowUp'},
      {label: '\u2193', name: 'Down', key: 'ArrowDown'},
      {label: '\u2192', name: 'Right', key: 'ArrowRight'},
      {label: 'Home', key: 'Home'},
      {label: 'End', key: 'End'},
      {label: 'Del', name: 'Clear', key: 'Delete'},
      {label: 'Backspace', key: 'Backspace'},
      {label: 'Keyboard', name: 'Type text', action: 'type'},
    ]},
    {name: 'F1\u2013F10', buttons: [
      {label: 'F1', name: 'Help', key: 'F1'},
      {label: 'F2', name: 'Title', key: 'F2'},
      {label: 'F3', name: 'Title colour', key: 'F3'},
      {label: 'F4', name: 'Standard palette', key: 'F4'},
      {label: 'F5', name: 'Cycle palette', key: 'F5'},
      {label: 'F6', name: 'Mirror', key: 'F6'},
      {label: 'F7', key: 'F7'},
      {label: 'F8', name: 'Sound', key: 'F8'},
      {label: 'F9', name: 'Clear mode', key: 'F9'},
      {label: 'F10', key: 'F10'},
    ]},
    {name: 'Alt', buttons: [
      {label: 'Alt+F1', name: 'Patterns', key: 'F1', mods: 4},
      {label: 'Alt+F2', name: 'Area remap', key: 'F2', mods: 4},
      {label: 'Alt+F3', name: 'Mix colour', key: 'F3', mods: 4},
      {label: 'Alt+F4', name: 'Select pattern', key: 'F4', mods: 4},
      {label: 'Alt+F5', name: 'Solid fills', key: 'F5', mods: 4},
      {label: 'Alt+F6', name: 'Fill mode', key: 'F6', mods: 4},
      {label: 'Alt+F8', name: 'Spiral', key: 'F8', mods: 4},
      {label: 'Alt+F9', name: 'Swap channels', key: 'F9', mods: 4},
      {label: 'Alt+F10', name: 'Brush', key: 'F10', mods: 4},
    ]},
    {name: 'Ctrl', buttons: [
      {label: 'Ctrl+F2', name: 'Arc', key: 'F2', mods: 2},
      {label: 'Ctrl+F3', name: 'Pie', key: 'F3', mods: 2},
      {label: 'Ctrl+\u2190', name: 'Smaller brush', key: 'ArrowLeft', mods: 2},
      {label: 'Ctrl+\u2192', name: 'Larger brush', key: 'ArrowRight', mods: 2},
      {label: 'Ctrl+F1', name: 'Host keys', key: 'F1', mods: 2},
      {label: 'Ctrl+F5', name: 'Screenshot', key: 'F5', mods: 2},
      {label: 'Ctrl+F6', name: 'Record sound', key: 'F6', mods: 2},
      {label: 'Ctrl+Shift+F5', name: 'Record screen', key: 'F5', mods: 3},
      {label: 'Ctrl+F7', name: 'Input as script', key: 'F7', mods: 2},
      {label: 'Ctrl+F8', name: 'Time-lapse', key: 'F8', mods: 2},
    ]},
    {name: 'Edit', buttons: [
      {label: 'Ctrl+Z', name: 'Undo', key: 'z', code: 'KeyZ', mods: 2},
      {label: 'Ctrl+Y', name: 'Redo', key: 'y', code: 'KeyY', mods: 2},
      {label: 'Ctrl+S', name: 'Save', action: 'save'},
      {label: 'Open', name: 'a PNG', action: 'open'},
    ]},
  ],

  // While the page plays a replay (replay.js) the bar has the replay's keys alone, as
  // replay_page.cpp takes them: the drawing's keys do nothing there.
  replayGroups: [
    {name: 'Replay', buttons: [
      {label: 'Space', name: 'Pause / play', key: ' ', code: 'Space'},
      {label: '\u2212', name: 'Slower', key: '-', code: 'Minus'},
      {label: '+', name: 'Faster', key: '+', code: 'Equal'},
      {label: '\u2190', name: 'A second back', key: 'ArrowLeft'},
      {label: '\u2192', name: 'A second on', key: 'ArrowRight'},
      {label: 'Home', name: 'Start', key: 'Home'},
      {label: 'End', name: 'End', key: 'End'},
      {label: 'Esc', name: 'Back to the drawing', key: 'Escape'},
    ]},
  ],

  shownGroups: function() {
    return Quorlith.replay && Quorlith.replay.active ? CommandBar.replayGroups : CommandBar.groups;
  },

  // The page's own actions, as its toolbar does them.
  actions: {
    type: function() { CommandBar.toggleTyping(); },
    save: function() { Module._web_save(); Quorlith.wake(); },
    open: function() { document.getElementById('file').click(); },
  },

  press: function(button) {
    if (!Module._web_key) return;  // the program has not started yet
    Quorlith.startAudio();
    if (button.action) {
      CommandBar.actions[button.action]();
    } else {
      Quorlith.sendKey(button.key, button.code || button.key, button.mods || 0, false);
    }
    // Keys typed next go where they went before: the text field while it is open, else the screen.
    if (button.action !== 'type' && !CommandBar.typing) Quorlith.canvas.focus();
  },

  // ---- building the bar ------------------------------------------------------------------------

  element: null,
  shown: false,
  STORE_KEY: 'quorlith-command-bar',

  make: function(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text) e.textContent = text;
    return e;
  },

  makeButton: function(button) {
    var b = CommandBar.make('button', 'command');
    b.type = 'button';
    // A long key may break after its +, Backspace at its syllables.
    var shown = button.label.replace(/\+/g, '+\u200b').replace('Backspace', 'Back\u00adspace');
    b.appendChild(CommandBar.make('span', 'key', shown));
    if (button.name) b.appendChild(CommandBar.make('span', 'name', button.name));
    b.setAttribute('aria-label', button.label + (button.name ? ' ' + button.name : ''));
    b.dataset.label = button.label;
    // A press takes no focus, so the device's keyboard stays up while typing.
    b.addEventListener('mousedown', function(e) { e.preventDefault(); });
    b.addEventListener('click', function() { CommandBar.press(button); });
    return b;
  },

  // One group at a time, chosen by its tab, so the bar fits beside the screen on a phone.
  showGroup: function(index) {
    var tabs = CommandBar.element.querySelectorAll('.tabs button');
    var panels = CommandBar.element.querySelectorAll('.panel');
    for (var i = 0; i < panels.length; ++i) {
      panels[i].hidden = i !== index;
      tabs[i].setAttribute('aria-selected', i === index ? 'true' : 'false');
    }
  },

  build: function() {
    var bar = CommandBar.element = CommandBar.make('div');
    bar.id = 'commands';
    bar.setAttribute('role', 'toolbar');
    bar.setAttribute('aria-label', 'Quorlith\'s keys and commands');
    var tabs = bar.appendChild(CommandBar.make('div', 'tabs'));
    tabs.setAttribute('role', 'tablist');
    CommandBar.shownGroups().forEach(function(group, index) {
      var tab = tabs.appendChild(CommandBar.make('button', 'tab', group.name));
      tab.type = 'button';
      tab.setAttribute('role', 'tab');
      tab.dataset.group = group.name;
      tab.addEventListener('mousedown', function(e) { e.preventDefault(); });
      tab.addEventListener('click', function() { CommandBar.showGroup(index); });
      var panel = bar.appendChild(CommandBar.make('div', 'panel'));
      panel.setAttribute('role', 'tabpanel');
      panel.setAttribute('aria-label', group.name);
      group.buttons.forEach(function(button) { panel.appendChild(CommandBar.makeButton(button)); });
    });
    bar.appendChild(CommandBar.makeTypingField());
    Quorlith.screen.appendChild(bar);
    CommandBar.showGroup(0);
  },

  // Shown at first on a touch screen, and as the user last chose with the toolbar's Commands
  // button.
  show: function(on, remember) {
    CommandBar.shown = on;
    CommandBar.element.hidden = !on;
    CommandBar.toggle.setAttribute('aria-pressed', on ? 'true' : 'false');
    if (!on) CommandBar.stopTyping();
    if (remember) {
      try {
        window.localStorage.setItem(CommandBar.STORE_KEY, on ? 'shown' : 'hidden');
      } catch (error) {
        // Without storage the next page shows the bar as the device suggests.
      }
    }
    Quorlith.layout();
  },

  init: function() {
    CommandBar.build();
    var toggle = CommandBar.toggle = CommandBar.make('button', '', 'Commands');
    toggle.id = 'command-toggle';
    toggle.type = 'button';
    toggle.title = 'The keys and commands as buttons';
    toggle.addEventListener('click', function() { CommandBar.show(!CommandBar.shown, true); });
    var fullscreen = document.getElementById('fullscreen');
    fullscreen.parentNode.insertBefore(toggle, fullscreen.nextSibling);
    var stored = null;
    try {
      stored = window.localStorage.getItem(CommandBar.STORE_KEY);
    } catch (error) {
      stored = null;
    }
    var touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    CommandBar.show(stored ? stored === 'shown' : touch, false);
    // The layout once more when the page's style sheet has surely arrived.
    window.addEventListener('load', Quorlith.layout);
  },

  // ---- typing ----------------------------------------------------------------------------------

  // A text field: focused, it brings up the device's keyboard, and what is typed into it goes to
  // the program key by key. Its text is what the last keys typed and is sent on as it changes, so
  // a word the keyboard corrects arrives as the backspaces and letters of the correction.
  field: null,
  typing: false,
  sent: '',        // the field's text that has reached the program

  makeTypingField: function() {
    var row = CommandBar.make('div', 'typing');
    row.hidden = true;
    var field = CommandBar.field = row.appendChild(CommandBar.make('input'));
    field.id = 'typing';
    field.type = 'text';
    field.setAttribute('autocomplete', 'off');
    field.setAttribute('autocorrect', 'off');
    field.setAttribute('autocapitalize', 'off');
    field.setAttribute('spellcheck', 'false');
    field.setAttribute('enterkeyhint', 'enter');
    field.setAttribute('aria-label', 'Keys typed here go to Quorlith');
    field.placeholder = 'typed keys go to Quorlith';
    field.addEventListener('keydown', CommandBar.onFieldKey);
    field.addEventListener('input', CommandBar.onFieldInput);
    field.addEventListener('compositionend', CommandBar.onFieldInput);
    field.addEventListener('blur', function() { CommandBar.stopTyping(); });
    var done = row.appendChild(CommandBar.make('button', 'command', 'Done'));
    done.type = 'button';
    done.addEventListener('mousedown', function(e) { e.preventDefault(); });
    done.addEventListener('click', function() { CommandBar.stopTyping(); Quorlith.canvas.focus(); });
    return row;
  },

  toggleTyping: function() {
    if (CommandBar.typing) {
      CommandBar.stopTyping();
      Quorlith.canvas.focus();
      return;
    }
    CommandBar.typing = true;
    CommandBar.field.parentNode.hidden = false;
    CommandBar.field.value = '';
    CommandBar.sent = '';
    CommandBar.field.focus();
    CommandBar.field.scrollIntoView({block: 'nearest'});
    Quorlith.layout();
  },

  stopTyping: function() {
    if (!CommandBar.typing) return;
    CommandBar.typing = false;
    CommandBar.field.parentNode.hidden = true;
    CommandBar.field.blur();
    Quorlith.layout();
  },

  // Keys that type no text (Enter, Backspace, the arrows, Esc, a Ctrl or Alt key) and a hardware
  // keyboard's characters go on as keydowns; a virtual keyboard's text comes as input.
  onFieldKey: function(e) {
    if (e.isComposing || e.key === 'Unidentified' || e.key === 'Process' || e.key === 'Dead') return;
    var character = e.key.length === 1 && !e.ctrlKey && !e.altKey;
    if (character && CommandBar.field.value !== '') return;  // after the field's own text, in order
    if (e.key === 'Shift' || e.key === 'Control' || e.key === 'Alt' || e.key === 'Meta') return;
    e.preventDefault();
    Quorlith.startAudio();
    Quorlith.sendKey(e.key, e.code, (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0), e.repeat);
  },

  onFieldInput: function(e) {
    var field = CommandBar.field, now = field.value, before = CommandBar.sent;
    var same = 0;
    while (same < now.length && same < before.length && now[same] === before[same]) ++same;
    for (var i = same; i < before.length; ++i) Quorlith.sendKey('Backspace', 'Backspace', 0, false);
    for (var j = same; j < now.length; ++j) Quorlith.sendKey(now[j], '', 0, false);
    CommandBar.sent = now;
    // Between words the field starts empty again (a word being composed stays, to be corrected).
    if (!e.isComposing) {
      field.value = '';
      CommandBar.sent = '';
    }
  },

  // ---- the title -------------------------------------------------------------------------------

  // The start-up title waits for a key and leaves it to the main loop, which carries it out as a
  // command once the drawing is in place (a resumed one too, with its own tool): every key is a
  // command there, or refused with the warble. F3 twice switches a setting (palette index 1 in
  // the title's colour walk) and switches it back, so it ends the title silently and changes
  // nothing, where `r` would pick the lined rectangle over a resumed drawing's tool.
  TITLE_KEYS: [{key: 'F3', code: 'F3'}, {key: 'F3', code: 'F3'}],

  endTitle: function() {
    CommandBar.TITLE_KEYS.forEach(function(k) { Quorlith.sendKey(k.key, k.code, 0, false); });
  },

  // With no keyboard a tap (or a pen's touch) on the screen ends the title so; the tap itself
  // presses no button. Answers whether it did.
  tapEndsTitle: function(e) {
    if (e.pointerType === 'mouse' || !Module._web_title_waits || !Module._web_title_waits()) return false;
    CommandBar.endTitle();
    return true;
  },
};
