#!/usr/bin/python3
"""The page in a real browser: headless Chromium, driven through its DevTools protocol.

Serves build-web/ on a local port, loads the page and checks that
  - a scripted run (?script= and ?speed=max) leaves the same screen (palette indices read back
    through the page's exported call) and the same state as the headless run of the program;
  - a bad script (?script=) is refused: the start ends with the parser's message on the page;
  - real mouse and key events reach the program: a colour pick, a drawn rectangle, F6, Esc then N;
  - touch on a phone-sized screen: a tap, a finger drag that releases, every cancel path
    releasing, a long press and a two-finger tap as the right button;
  - on a phone upright and on its side and on a tablet: the screen as large as fits beside the
    command bar, crisp, every button finger-sized, a tap ending the title; on the phone every
    command bar button reaching the program and text typed into its field appearing, and a tap
    ending a resumed page's title leaving its drawing, tool and settings as they were;
  - the page's own parts: its favicon, the canvas's label, the screen hidden at the end, a
    file:// start that says how to serve the page, a warning before leaving unsaved work, a
    browser without WebAssembly SIMD told so;
  - nothing is logged as an error, and the idle page stays under 5% of a processor;
  - the page's own run keeps its drawing: a reload brings it back (Ctrl+Z the fresh start), a
    quit prompt's Y does not; in fullscreen the page takes the keyboard (Keyboard Lock);
  - the page's files stay under 2 MB (the time-lapse worker's, fetched only for a time-lapse, apart);
  - the page's image kernels (its SIMD128 one runs nowhere else) store and put as the
    pixel-by-pixel reference does, checked inside the page, which then times them;
  - it installs as an app (Chromium reports no installability errors), a reload with its server
    gone starts the program, and a new build's service worker replaces the old one's cache;
  - a pasted PNG (Ctrl+V with a picture on the clipboard) opens as a picture, a bad one is refused
    by its own name, and while the program reads text Ctrl+V is its key;
  - a save goes through the browser's save dialog where it has one (named as the user chose),
    a closed dialog saves nothing, and without the dialog a save is a download;
  - once the autosave is in the browser's storage, leaving the page asks nothing;
  - the time-lapse of a drawing the window saved, made by the page's worker, is the GIF
    `quorlith --timelapse` makes of the same file; Ctrl+F8 offers the drawing's time-lapse;
  - a drawing saved in the page holds its making, which the window's replay plays to the saved
    picture, and a page resumed from its autosave carries the making on;
  - a drawing the window saved, opened in the page, offers "Watch how it was drawn": the page's
    replay ends on its picture and state exactly, a seek back and forth lands where playing does,
    Space pauses, + and - change the speed, Esc goes back to the drawing as it was, and the
    replay writes nothing into the autosave; on a phone the replay's command bar has its keys
    alone, and a tap on each does what the key does.
Prints the figures it measured. Exits 77 (skipped) when the page or the browser is missing,
unless QUORLITH_WEB_REQUIRED is set (CI, once it has built the page): then that is a failure.
"""
import argparse
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
import zlib
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

SKIP = 77
W, H = 640, 480
PAGE_FILES = ["quorlith.html", "quorlith.js", "quorlith.wasm", "quorlith.data", "quorlith-icon.png",
              "quorlith.css", "quorlith.webmanifest", "sw.js"] + ["icons/%d.png" % size for size in (48, 128, 192, 256, 512)]
# The time-lapse worker's, fetched only when a time-lapse is made (and kept for offline use).
WORKER_FILES = ["quorlith-timelapse.js", "quorlith-timelapse.wasm"]
OFFLINE_FILES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "platform", "web",
                             "offline_files.py")
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


# ---- the headless run's screenshot -------------------------------------------------------------

def png_indices(path):
    """The palette indices of an 8-bit indexed PNG (as the headless run writes them)."""
    data = open(path, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 3, "not an 8-bit indexed PNG"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, out, prev = zlib.decompress(idat), bytearray(), bytearray(width)
    for y in range(height):
        kind, row = raw[y * (width + 1)], bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            a = row[x - 1] if x else 0
            b, c = prev[x], (prev[x - 1] if x else 0)
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += row
        prev = row
    return bytes(out)


# ---- the browser --------------------------------------------------------------------------------

class Browser:
    def __init__(self, chromium, profile):
        import websocket  # Debian's python3-websocket
        self.proc = subprocess.Popen(
            [chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--mute-audio", "--remote-debugging-port=0", "--window-size=1400,1100",
             "--user-data-dir=" + profile, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.time() + 20
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.proc.poll() is not None:
                raise RuntimeError("Chromium did not start")
            time.sleep(0.05)
        port = open(port_file).read().split()[0]
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%s/json" % port))
        page = next(t for t in targets if t["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30, suppress_origin=True)
        self.next_id = 0
        self.errors = []
        self.dialogs = []  # the dialogs the page opened (each accepted), by type
        self.file_choosers = []  # the file pickers the page opened, while they are intercepted
        self.send("Runtime.enable")
        self.send("Log.enable")
        self.send("Performance.enable")
        self.send("Page.enable")

    def close(self):
        try:
            self.ws.close()
        finally:
            self.proc.kill()
            self.proc.wait()

    def note(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            self.errors.append(" ".join(str(a.get("value", a.get("description"))) for a in params.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            self.errors.append(params["exceptionDetails"].get("text", "exception") + " " +
                               str(params["exceptionDetails"].get("exception", {}).get("description", "")))
        elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
            self.errors.append(params["entry"].get("text", ""))
        elif method == "Page.fileChooserOpened":
            self.file_choosers.append(params)

    def send(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if message.get("method") == "Page.javascriptDialogOpening":
                # Leaving the page may ask first; the answer is yes (its reply is not waited for).
                self.dialogs.append(message["params"]["type"])
                self.ws.send(json.dumps({"id": 10 ** 9 + len(self.dialogs), "method": "Page.handleJavaScriptDialog",
                                         "params": {"accept": True}}))
            self.note(message)

    def eval(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=20.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.eval(expression)
            if value:
                return value
            time.sleep(0.05)
        return None

    def open(self, url):
        self.send("Page.navigate", url=url)
        return self.wait_for("typeof Quorlith !== 'undefined' && Quorlith.readyAt !== null", 20)

    def open_refused(self, url):
        """Opens a page whose start is to be refused (it never paints): its ended status, or None
        when it has not ended. The mark tells the new page from the one before it."""
        self.eval("window.previousPage = true")
        self.send("Page.navigate", url=url)
        return self.wait_for("!window.previousPage && typeof Quorlith !== 'undefined' && "
                             "Quorlith.endedStatus !== null && Quorlith.endedStatus", 20)

    # Real input events, at screen pixels of the PC.
    def page_point(self, x, y):
        r = self.eval("(function(){var r=Quorlith.canvas.getBoundingClientRect();"
                      "return [r.left,r.top,r.width,r.height];})()")
        return r[0] + (x + 0.5) * r[2] / W, r[1] + (y + 0.5) * r[3] / H

    def mouse(self, kind, x, y, pressed=False):
        px, py = self.page_point(x, y)
        params = {"type": kind, "x": px, "y": py, "button": "left" if kind != "mouseMoved" or pressed else "none",
                  "buttons": 1 if pressed else 0}
        if kind != "mouseMoved":
            params["clickCount"] = 1
        self.send("Input.dispatchMouseEvent", **params)

    def key(self, key, code, vk, text=None, modifiers=0):
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": vk, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.send("Input.dispatchKeyEvent", **down)
        self.send("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk,
                  modifiers=modifiers)

    def touch(self, kind, *points):
        """A touch event (touchStart, touchMove, touchEnd, touchCancel) with fingers at PC pixels."""
        fingers = []
        for i, (x, y) in enumerate(points):
            px, py = self.page_point(x, y)
            fingers.append({"x": px, "y": py, "id": i})
        self.send("Input.dispatchTouchEvent", type=kind, touchPoints=fingers)

    def tap_page(self, x, y):
        """A finger's tap at a point of the page (CSS pixels)."""
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y, "id": 0}])
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def finger_drag(self, start, end, steps=5):
        """A finger pressed at start and moved to end, still down."""
        self.touch("touchStart", start)
        for step in range(1, steps + 1):
            self.touch("touchMove", (start[0] + (end[0] - start[0]) * step // steps,
                                     start[1] + (end[1] - start[1]) * step // steps))
            time.sleep(0.03)

    def drop_file(self, path, x, y):
        px, py = self.page_point(x, y)
        data = {"items": [], "files": [path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.send("Input.dispatchDragEvent", type=kind, x=px, y=py, data=data)

    def screen(self, at_script_end=False):
        value = self.eval("Quorlith.screenBase64(%s)" % ("true" if at_script_end else "false"))
        return base64.b64decode(value) if value else None

    def state(self, at_script_end=False):
        value = self.eval("Quorlith.state(%s)" % ("true" if at_script_end else "false"))
        return json.loads(value) if value else None

    def cpu_seconds(self):
        """Processor time of the page's main thread and of its whole renderer process."""
        metrics = {m["name"]: m["value"] for m in self.send("Performance.getMetrics")["metrics"]}
        return metrics["ThreadTime"], metrics["ProcessTime"]


class QuietHandler(SimpleHTTPRequestHandler):
    requested = []  # every path asked for, in order

    def log_message(self, *args):
        pass

    def do_GET(self):
        QuietHandler.requested.append(self.path)
        super().do_GET()


def serve(directory):
    server = ThreadingHTTPServer(("127.0.0.1", 0), partial(QuietHandler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# ---- the checks ---------------------------------------------------------------------------------

def scripted_run_matches_headless(browser, base, args, script_path, seed):
    script = open(script_path).read()
    with tempfile.TemporaryDirectory() as tmp:
        shot, state = os.path.join(tmp, "out.png"), os.path.join(tmp, "out.json")
        subprocess.run([args.quorlith, "--headless", "--script", script_path, "--seed", str(seed),
                        "--screenshot", shot, "--state", state], check=True, timeout=60)
        native_screen, native_state = png_indices(shot), json.load(open(state))
    # The fonts are the same files; only the folders they are in differ.
    for st in (native_state,):
        st["font_info"]["filename"] = os.path.basename(st["font_info"]["filename"])
    query = urllib.parse.urlencode({"script": script, "seed": seed, "speed": "max"})
    start = time.time()
    check(browser.open(base + "?" + query) is not None, "the scripted page starts")
    check(browser.wait_for("Quorlith.scriptFinished", 30) is True, "the script plays to its end")
    print("      the script took %.2f s in the page" % (time.time() - start))
    web_screen, web_state = browser.screen(True), browser.state(True)
    if web_state:
        web_state["font_info"]["filename"] = os.path.basename(web_state["font_info"]["filename"])
    same = web_screen == native_screen
    if not same and web_screen:
        differ = sum(1 for a, b in zip(web_screen, native_screen) if a != b)
        print("      %d of %d pixels differ" % (differ, W * H))
    check(same, "the page's screen is the headless run's, pixel for pixel (%s)" % os.path.basename(script_path))
    check(web_state == native_state, "the page's state is the headless run's")
    if web_state != native_state and web_state:
        for k in sorted(set(web_state) | set(native_state)):
            if web_state.get(k) != native_state.get(k):
                print("      %s: page %s, headless %s" % (k, web_state.get(k), native_state.get(k)))


# Scripts the parser refuses, each failing at another depth of it (the line's words, a command,
# a key name), with the message the page must show.
BAD_SCRIPTS = [
    ('wait 1s\ntype "unclosed\n', 'script line 2: missing closing quote'),
    ('wait 1s\nfrobnicate 3\n', 'script line 2: unknown command "frobnicate"'),
    ('key Hyper+q\n', 'script line 1: unknown key "Hyper+q"'),
]


def a_bad_script_is_refused_with_its_message(browser, base):
    """The page catches the parser's exception (it catches them in one function only): a bad
    script ends the start with status 2 and its message shown, not with an abort."""
    for script, message in BAD_SCRIPTS:
        ended = browser.open_refused(base + "?" + urllib.parse.urlencode({"script": script, "speed": "max"}))
        shown = browser.eval("document.getElementById('status').textContent")
        check(ended == 2 and shown == message,
              "a bad ?script= is refused with its message on the page (%r: ended %s, shown %r)" % (message, ended, shown))
        check(browser.eval("!document.getElementById('ended').hidden"), "the page says the program has ended")


def drawing(screen):
    """The drawing area's inside (the coordinate readout above it follows the pointer)."""
    return b"".join(screen[y * W + 107:y * W + 632] for y in range(46, 440))


def canvas_rows(browser, top, count):
    """The canvas's pixels (what the page shows: the screen, the overlay, the cursor), rows top.."""
    return browser.eval("Array.from(Quorlith.context.getImageData(0, %d, %d, %d).data).join(',')" % (top, W, count))


def same_rows_js(shown, top, count):
    """A JavaScript test of whether the canvas's rows top..top+count-1 show `shown` again."""
    return ("Array.from(Quorlith.context.getImageData(0, %d, %d, %d).data).join(',') === %s" %
            (top, W, count, json.dumps(shown)))


def overlay_appears(browser, shown_before, top, count):
    """Whether rows top.. of the canvas change from what they showed before, within a few seconds."""
    return browser.wait_for("(function(){return !(%s);})()" % same_rows_js(shown_before, top, count), 5) is True


def foreign_scripts_are_refused(browser, base):
    """?script= naming another site (the same server under another name is another origin) is
    refused with a message before anything is fetched; the program never starts."""
    other = base.replace("127.0.0.1", "localhost").rsplit("/", 1)[0]
    host = other.split("//", 1)[1]
    for address in ("//%s/foreign.txt" % host, "/\\%s/foreign.txt" % host, "https:%s/foreign.txt" % host,
                    "%s/foreign.txt" % other):
        del QuietHandler.requested[:]
        ended = browser.open_refused(base + "?" + urllib.parse.urlencode({"script": address})) == 2
        said = browser.eval("Quorlith.messages.join('\\n')") or ""
        check(ended and "not from this page's own site (http://127.0.0.1:" in said,
              "?script=%s is refused with a message (%s)" % (address, said.splitlines()[-1] if said else "none"))
        check(not any(p.split("?")[0].endswith("/foreign.txt") for p in QuietHandler.requested),
              "?script=%s is not fetched" % address)


def the_page_around_the_program(browser, base, web_dir):
    """The page's own parts: the favicon, the canvas's label, the screen gone once the program
    has ended, and a start from a file:// address that explains how to serve the page."""
    browser.open(base)
    icon = browser.eval("fetch(document.querySelector('link[rel=icon]').href).then(r =>"
                        " r.ok ? r.arrayBuffer().then(b => Array.from(new Uint8Array(b).slice(0, 8))) : null)")
    check(icon == list(b"\x89PNG\r\n\x1a\n"), "the favicon is the program's icon, a PNG")
    check(bool(browser.eval("Quorlith.canvas.getAttribute('aria-label')")), "the canvas has a label for screen readers")
    browser.open_refused(base + "?" + urllib.parse.urlencode({"seed": "x"}))
    check(browser.eval("getComputedStyle(Quorlith.screen).display") == "none", "after the end the screen is hidden")
    # A file:// page cannot fetch its own files; the browser says so in the console itself.
    errors = list(browser.errors)
    browser.send("Page.navigate", url="file://" + os.path.abspath(os.path.join(web_dir, "quorlith.html")))
    said = browser.wait_for("(function(){var c=document.getElementById('console');"
                            "return c && !c.hidden && c.textContent.indexOf('make serve') >= 0 &&"
                            " getComputedStyle(document.getElementById('screen')).display === 'none';})()", 10)
    check(said is True, "opened as a file, the page says to serve it with make serve")
    # The browser's reports of the files it refused to fetch may come after the explanation: they
    # are waited for (until none has come for half a second) and forgotten.
    seen, quiet_since, deadline = len(browser.errors), time.time(), time.time() + 5
    while time.time() < deadline and time.time() - quiet_since < 0.5:
        browser.eval("1")
        if len(browser.errors) != seen:
            seen, quiet_since = len(browser.errors), time.time()
        time.sleep(0.05)
    browser.errors[:] = errors


def real_input_reaches_the_program(browser, base):
    # The title is stopped by a script; then the page is the user's, at the PC's speed.
    query = urllib.parse.urlencode({"script": "wait 1s\nkey r\nwait 300ms\n", "seed": 3, "speed": "max"})
    browser.open(base + "?" + query)
    browser.wait_for("Quorlith.scriptFinished", 20)
    time.sleep(0.2)
    # This browser has no save dialog: saves are downloads (the dialog's path has its own check).
    browser.eval("window.showSaveFilePicker = undefined;")
    browser.eval("Quorlith.canvas.focus(); window.keptFromBrowser = {};"
                 "window.addEventListener('keydown', function(e) {"
                 " keptFromBrowser[(e.ctrlKey ? 'Ctrl+' : '') + e.key] = e.defaultPrevented; });")

    # A colour pick: the left button on swatch 4 of the colour bar.
    x, y = 280 + 22 * 4, 458
    browser.mouse("mouseMoved", x, y)
    browser.mouse("mousePressed", x, y, True)
    time.sleep(0.1)
    browser.mouse("mouseReleased", x, y)
    check(browser.wait_for("JSON.parse(Quorlith.state()).draw_color === 4", 5) is True, "a click on a swatch picks colour 4")

    # A rectangle: pressed at one point, dragged, released; centred on the focus point.
    state = browser.state()
    mx, my = state["MX"], state["MY"]
    before = browser.screen()
    browser.mouse("mouseMoved", 320, 200)
    browser.mouse("mousePressed", 320, 200, True)
    for step in range(1, 6):
        browser.mouse("mouseMoved", 320 - 4 * step, 200 - 3 * step, True)
        time.sleep(0.03)
    browser.mouse("mouseReleased", 300, 185)
    time.sleep(0.3)
    after = browser.screen()
    corner = after[185 * W + 300] == 4 and after[(2 * my - 185) * W + (2 * mx - 300)] == 4
    check(corner, "the drag drew a rectangle in colour 4 from the release point to its mirror through the focus point")
    check(sum(1 for a, b in zip(before, after) if a != b and b == 4) > 100, "the rectangle's outline is on the screen")

    # F6: mirror mode.
    mirror = browser.state()["mirror_on"]
    browser.key("F6", "F6", 117)
    check(browser.wait_for("JSON.parse(Quorlith.state()).mirror_on === %d" % (1 - mirror), 5) is True, "F6 turns mirror mode on")

    # With sound on (F8) a drawing press plays a note: samples reach Web Audio.
    browser.key("F8", "F8", 119)
    browser.mouse("mouseMoved", 450, 150)
    browser.mouse("mousePressed", 450, 150, True)
    time.sleep(0.05)
    browser.mouse("mouseReleased", 450, 150)
    check(browser.wait_for("Quorlith.audioEnd > 0", 5) is True, "a note is queued on the page's audio clock")
    browser.key("F8", "F8", 119)

    # Esc asks, N answers no: the prompt goes, the screen is as it was, the program runs on.
    browser.mouse("mouseMoved", 500, 300)
    time.sleep(0.2)
    before = browser.screen()
    browser.key("Escape", "Escape", 27)
    asked = browser.wait_for("(function(){var s=Quorlith.screenBase64(false);return s!==%s;})()" %
                             json.dumps(base64.b64encode(before).decode()), 5)
    check(asked is True, "Esc shows the quit prompt")
    time.sleep(0.2)
    browser.key("n", "KeyN", 78, "n")
    time.sleep(0.5)
    check(browser.screen() == before, "N takes the prompt away and restores the screen")
    check(browser.eval("Quorlith.endedStatus") is None and browser.state()["esc_flag"] == 0, "the program runs on")

    # Ctrl+S saves the drawing as a download (the browser's own save never fires); Del clears
    # the drawing; the saved file dropped on the page brings the session back.
    saved_screen = browser.screen()
    bottom_before, top_before = canvas_rows(browser, 420, 16), canvas_rows(browser, 48, 16)
    browser.key("s", "KeyS", 83, modifiers=2)
    name = browser.wait_for("Quorlith.downloads.length > 0 && Quorlith.downloads[Quorlith.downloads.length-1].name", 5)
    check(bool(name) and name.startswith("quorlith-") and name.endswith(".png"), "Ctrl+S offers the drawing as a download (%s)" % name)
    # Its message in the overlay: over the canvas's picture, at the bottom of the drawing area,
    # never in the PC's screen.
    check(overlay_appears(browser, bottom_before, 420, 16), "Ctrl+S's message shows over the bottom of the drawing area")
    check(browser.screen() == saved_screen, "the PC's screen has no overlay")
    # Ctrl+F1 shows the host keys below the title's band, and again hides them; the program never
    # sees the key (it would refuse it with the warble, and undo would have a step).
    browser.key("F1", "F1", 112, modifiers=2)
    check(overlay_appears(browser, top_before, 48, 16), "Ctrl+F1 shows the host keys over the picture")
    browser.key("F1", "F1", 112, modifiers=2)
    check(browser.wait_for("(function(){return %s;})()" % same_rows_js(top_before, 48, 16), 5) is True,
          "Ctrl+F1 again hides them")
    check(browser.screen() == saved_screen, "the PC's screen is as it was")
    if name:
        png = base64.b64decode(browser.eval(
            "fetch(Quorlith.downloads[Quorlith.downloads.length-1].url).then(r => r.arrayBuffer()).then(b => {"
            "var s = ''; var u = new Uint8Array(b); for (var i = 0; i < u.length; i += 8192)"
            " s += String.fromCharCode.apply(null, u.subarray(i, i + 8192)); return btoa(s); })"))
        check(png[:8] == b"\x89PNG\r\n\x1a\n", "the download is a PNG")
        browser.key("Delete", "Delete", 46)
        time.sleep(0.3)
        check(browser.screen() != saved_screen, "Del clears the drawing")
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, name)
            open(path, "wb").write(png)
            browser.drop_file(path, 400, 250)
            deadline = time.time() + 5
            while time.time() < deadline and drawing(browser.screen()) != drawing(saved_screen):
                time.sleep(0.05)
        check(drawing(browser.screen()) == drawing(saved_screen), "the saved file dropped on the page brings the drawing back")
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "bad.png")
            open(path, "wb").write(b"\x89PNG\r\n\x1a\nnot a picture")
            count = browser.eval("Quorlith.messages.length")
            browser.drop_file(path, 400, 250)
            said = browser.wait_for("Quorlith.messages.length > %d && Quorlith.messages[%d]" % (count, count), 5) or ""
        check(said.startswith("cannot open bad.png") and "/opened" not in said,
              "a bad file dropped is refused by its own name (%s)" % said)

    # The captures: Ctrl+F5 the whole screen, Ctrl+F7 the input since power-on as a script.
    # Named by kind, so that in the Downloads folder they stand apart from the saved drawings.
    for vk, key, ending, what in ((116, "F5", "-screenshot.png", "a screenshot"),
                                  (118, "F7", "-input.txt", "the input as a script")):
        count = browser.eval("Quorlith.downloads.length")
        browser.key(key, key, vk, modifiers=2)
        got = browser.wait_for("Quorlith.downloads.length > %d && Quorlith.downloads[%d].name" % (count, count), 5)
        check(bool(got) and got.startswith("quorlith-") and got.endswith(ending),
              "Ctrl+%s offers %s as a download (%s)" % (key, what, got))

    # Saved after the last input: leaving the page will not ask (checked by the next page's start).
    count = browser.eval("Quorlith.downloads.length")
    browser.key("s", "KeyS", 83, modifiers=2)
    browser.wait_for("Quorlith.downloads.length > %d" % count, 5)

    kept = browser.eval("keptFromBrowser")
    check(all(kept.get(k) for k in ("Ctrl+s", "Ctrl+F5", "F6")),
          "the browser's own Ctrl+S, Ctrl+F5 and F6 do not fire while the screen has the focus (%s)" % kept)

    # The page while the program idles.
    time.sleep(0.5)
    (thread0, process0), w0 = browser.cpu_seconds(), time.time()
    time.sleep(3.0)
    thread1, process1 = browser.cpu_seconds()
    elapsed = time.time() - w0
    cpu = (thread1 - thread0) / elapsed
    print("      idle: %.1f%% of a processor on the page's main thread, %.1f%% for its whole renderer"
          " (audio running)" % (100 * cpu, 100 * (process1 - process0) / elapsed))
    check(cpu < 0.05, "the idle page uses under 5% of a processor")
    costs = browser.eval("Quorlith.frameCosts()")
    if costs and costs["frames"]:
        print("      %d frames presented, %.3f ms each on average, %.3f ms at most" %
              (costs["frames"], costs["totalMs"] / costs["frames"], costs["maxMs"]))


def the_drawing_is_kept_across_a_reload(browser, base):
    """The page's own run keeps its drawing in IndexedDB; a reload resumes it as one undo step."""
    def start():
        browser.open(base)
        time.sleep(0.3)
        browser.eval("Quorlith.canvas.focus()")
        browser.key("r", "KeyR", 82, "r")  # ends the title (tool 1 is already current)
        time.sleep(0.5)

    start()
    fresh = browser.screen()
    browser.mouse("mouseMoved", 300, 200)
    browser.mouse("mousePressed", 300, 200, True)
    for step in range(1, 6):
        browser.mouse("mouseMoved", 300 + 20 * step, 200 + 15 * step, True)
        time.sleep(0.03)
    browser.mouse("mouseReleased", 400, 275)
    time.sleep(0.3)
    drawn = browser.screen()
    check(drawing(drawn) != drawing(fresh), "a rectangle drawn on the page")
    stored = browser.wait_for("Quorlith.autosaveStored > 0 && Quorlith.autosaveStored", 5)
    check(bool(stored), "the drawing is kept in the browser's storage within two seconds")
    check(browser.wait_for("Quorlith.autosaveHolds()", 5) is True, "the page knows its storage holds the drawing")
    costs = browser.eval("Quorlith.autosaveCosts()")
    print("      the autosave at the program's safe points: %.2f ms at most (%d took the session, %.2f ms at"
          " most); in the page's idle time %d writes, %.2f ms each on average, %.2f ms at most" %
          (costs["safePointMaxMs"], costs["takes"], costs["takeMaxMs"], costs["writes"],
           costs["writeTotalMs"] / max(1, costs["writes"]), costs["writeMaxMs"]))

    dialogs = len(browser.dialogs)
    start()
    check(len(browser.dialogs) == dialogs, "leaving a drawing the autosave holds asks nothing")
    back = browser.wait_for("(function(){var s=Quorlith.screenBase64(false); return s;})()", 5)
    deadline = time.time() + 5
    while time.time() < deadline and drawing(browser.screen()) != drawing(drawn):
        time.sleep(0.05)
    check(back is not None and drawing(browser.screen()) == drawing(drawn), "after a reload the drawing is back")
    browser.key("z", "KeyZ", 90, modifiers=2)
    time.sleep(0.5)
    check(drawing(browser.screen()) == drawing(fresh), "Ctrl+Z gives the fresh start back")

    # The quit prompt's Y: the next page is fresh.
    browser.key("Escape", "Escape", 27)
    time.sleep(0.3)
    browser.key("y", "KeyY", 89, "y")
    browser.wait_for("Quorlith.endedStatus !== null", 10)
    start()
    time.sleep(0.5)
    check(drawing(browser.screen()) == drawing(fresh), "after the quit prompt's Y the next page starts fresh")

    # Fullscreen (Alt+Enter): the page takes the keyboard with the browser's Keyboard Lock.
    browser.key("Enter", "Enter", 13, modifiers=1)
    locked = browser.wait_for("Quorlith.keyboardLocked", 5)
    check(locked is True, "in fullscreen the page holds the keyboard (Keyboard Lock)")
    browser.key("Enter", "Enter", 13, modifiers=1)
    check(browser.wait_for("!Quorlith.keyboardLocked", 5) is True, "out of fullscreen the keyboard is the browser's again")


# The ways the browser takes a finger away without a touchEnd; each must release the button. After
# the last two the finger lifts later, which must draw nothing either.
CANCEL_PATHS = [
    ("the browser cancels the touch", lambda b: b.touch("touchCancel"), False),
    ("the page loses the focus", lambda b: b.eval("window.dispatchEvent(new Event('blur'))"), True),
    ("the canvas loses the capture", lambda b: b.eval(
        "Quorlith.canvas.dispatchEvent(new PointerEvent('lostpointercapture',"
        " {pointerId: +Object.keys(Quorlith.touches)[0], pointerType: 'touch'}))"), True),
]


def mouse_moves_leave_the_drawing(browser, what):
    """After a gesture has ended, mouse moves over the drawing area draw nothing."""
    time.sleep(0.3)
    before = drawing(browser.screen())
    for x, y in ((200, 120), (420, 330), (260, 380), (500, 100)):
        browser.mouse("mouseMoved", x, y)
        time.sleep(0.05)
    time.sleep(0.3)
    check(drawing(browser.screen()) == before, "after %s, mouse moves draw nothing" % what)


def touch_reaches_the_program(browser, base):
    """A phone-sized screen with touch: a tap picks, a finger drag draws and releases, every way
    of cancelling a touch releases, a long press and a two-finger tap move the focus point."""
    browser.send("Emulation.setDeviceMetricsOverride", width=375, height=667, deviceScaleFactor=2, mobile=True)
    browser.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    try:
        query = urllib.parse.urlencode({"script": "wait 1s\nkey r\nwait 300ms\n", "seed": 3, "speed": "max"})
        dialogs = len(browser.dialogs)
        browser.open(base + "?" + query)
        check(len(browser.dialogs) == dialogs, "leaving a page whose drawing was saved after the last input asks nothing")
        browser.wait_for("Quorlith.scriptFinished", 20)
        time.sleep(0.2)
        check(browser.eval("getComputedStyle(Quorlith.canvas).touchAction") == "none",
              "the canvas keeps the browser's own touch gestures off it")

        x, y = 280 + 22 * 4, 458
        browser.touch("touchStart", (x, y))
        browser.touch("touchEnd")
        check(browser.wait_for("JSON.parse(Quorlith.state()).draw_color === 4", 5) is True, "a tap on a swatch picks colour 4")

        before = browser.screen()
        browser.finger_drag((320, 200), (280, 170))
        browser.touch("touchEnd")
        time.sleep(0.3)
        after = browser.screen()
        check(sum(1 for a, b in zip(before, after) if a != b and b == 4) > 100, "a finger drag draws a rectangle")
        mouse_moves_leave_the_drawing(browser, "a finger drag")

        for what, cancel, lifts_later in CANCEL_PATHS:
            browser.finger_drag((350, 150), (390, 120))
            cancel(browser)
            if lifts_later:
                browser.touch("touchEnd")
            mouse_moves_leave_the_drawing(browser, what)

        # The right button where the finger first touched: held still, or with a second finger.
        for what, press in (("a long press", lambda b, p: (b.touch("touchStart", p), time.sleep(0.8), b.touch("touchEnd"))),
                            ("a two-finger tap", lambda b, p: (b.touch("touchStart", p, (p[0] + 60, p[1])),
                                                              b.touch("touchEnd")))):
            start = browser.state()
            point = (start["MX"] + 50, start["MY"] + 40)
            press(browser, point)
            moved = browser.wait_for("(function(){var s=JSON.parse(Quorlith.state());"
                                     "return s.MX !== %d || s.MY !== %d;})()" % (start["MX"], start["MY"]), 5)
            now = browser.state()
            check(moved is True and abs(now["MX"] - point[0]) <= 2 and abs(now["MY"] - point[1]) <= 2,
                  "%s moves the focus point to the finger (%d,%d -> %d,%d)" % (what, start["MX"], start["MY"], now["MX"], now["MY"]))
            mouse_moves_leave_the_drawing(browser, what)

        browser.send("Page.navigate", url="about:blank")
        check(browser.dialogs[dialogs:] == ["beforeunload"], "leaving a drawing not saved since the last input asks first")
    finally:
        browser.send("Emulation.setTouchEmulationEnabled", enabled=False)
        browser.send("Emulation.clearDeviceMetricsOverride")


def the_image_kernels_match_the_reference(browser):
    """Each image kernel of the page against the pixel-by-pixel reference, inside the page; then
    its whole-screen store and XOR put timed there, as make bench times the native ones (a batch
    of 300, fifteen batches: the best and the median)."""
    listed = browser.eval("Module.UTF8ToString(Module._web_image_kernels())")
    names, chosen = listed.split(":")
    names = names.split(",")
    check(chosen == "simd128", "the page's graphics library uses its SIMD128 image kernel (%s)" % listed)
    for i, name in enumerate(names):
        differs = browser.eval("Module.UTF8ToString(Module._web_image_kernel_check(%d))" % i)
        check(differs == "", "the page's %s image kernel stores and puts as the reference does%s" %
              (name, "" if differs == "" else ": " + differs))
    for i, name in enumerate(names):
        for what, put in (("store", 0), ("XOR put", 1)):
            batches = sorted(browser.eval("Module._web_image_kernel_time(%d, %d, 300)" % (i, put)) * 1000 / 300
                             for _ in range(15))
            print("      %s kernel, whole-screen %s: %.1f us best, %.1f us median" %
                  (name, what, batches[0], batches[len(batches) // 2]))


def a_browser_without_simd_is_told_so(browser, base):
    """The program is built for WebAssembly SIMD: a browser without it (stood in for by one whose
    WebAssembly.validate refuses every module) is told why the page cannot start."""
    added = browser.send("Page.addScriptToEvaluateOnNewDocument",
                         source="WebAssembly.validate = function() { return false; };")
    try:
        browser.send("Page.navigate", url=base)
        said = browser.wait_for("(function(){var c=document.getElementById('console');"
                                "return c && !c.hidden && c.textContent.indexOf('needs WebAssembly SIMD') >= 0 &&"
                                " getComputedStyle(document.getElementById('screen')).display === 'none';})()", 10)
        check(said is True, "a browser without WebAssembly SIMD is told that the page needs it")
    finally:
        browser.send("Page.removeScriptToEvaluateOnNewDocument", identifier=added["identifier"])


def one_colour_png(width, height, rgb):
    """An 8-bit RGB PNG of one colour."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    rows = (b"\x00" + bytes(rgb) * width) * height
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def png_chunk_types(data):
    pos, kinds = 8, []
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        kinds.append(kind.decode("latin-1"))
        pos += 12 + length
    return kinds


def user_page(browser, base, script="wait 1s\nkey r\nwait 300ms\n"):
    """A page whose title a script has ended, then the user's, with the canvas focused."""
    browser.open(base + "?" + urllib.parse.urlencode({"script": script, "seed": 3, "speed": "max"}))
    browser.wait_for("Quorlith.scriptFinished", 20)
    time.sleep(0.2)
    browser.eval("Quorlith.canvas.focus()")


def ctrl_v(browser):
    """Ctrl+V as the browser's keys bring it: the key, and the paste it means."""
    browser.send("Input.dispatchKeyEvent", type="rawKeyDown", key="v", code="KeyV", windowsVirtualKeyCode=86,
                 modifiers=2, commands=["paste"])
    browser.send("Input.dispatchKeyEvent", type="keyUp", key="v", code="KeyV", windowsVirtualKeyCode=86, modifiers=2)


def message_after(browser, count, timeout=5):
    return browser.wait_for("Quorlith.messages.length > %d && Quorlith.messages[%d]" % (count, count), timeout) or ""


# A red the palette has (index 4), so that the picture's pixels read back as one index.
RED = (0xAA, 0x00, 0x00)


def pasting_opens_a_picture(browser, base):
    """Ctrl+V with a picture on the clipboard opens it as --open does (into the drawing area's
    corner); a damaged one is refused by its name; while the program reads text, Ctrl+V is its key."""
    browser.send("Emulation.setFocusEmulationEnabled", enabled=True)
    origin = base.rsplit("/", 1)[0]
    browser.send("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"], origin=origin)
    try:
        user_page(browser, base)
        picture = base64.b64encode(one_colour_png(40, 30, RED)).decode()
        put = browser.eval(
            "(function(){var b=atob('%s'), u=new Uint8Array(b.length); for (var i=0;i<b.length;++i) u[i]=b.charCodeAt(i);"
            "return navigator.clipboard.write([new ClipboardItem({'image/png': new Blob([u], {type:'image/png'})})])"
            ".then(function(){return true;}, function(e){return e.message;});})()" % picture)
        check(put is True, "a picture is put on the clipboard (%s)" % put)
        count = browser.eval("Quorlith.messages.length")
        browser.eval("Quorlith.canvas.focus()")
        ctrl_v(browser)
        said = message_after(browser, count)
        check(said.startswith("Opened "), "Ctrl+V opens the clipboard's picture (%s)" % said)
        screen = browser.screen()
        inside = all(screen[y * W + x] == 4 for y in range(46, 76) for x in range(107, 147))
        check(inside and screen[46 * W + 147] != 4 and screen[76 * W + 107] != 4,
              "the pasted picture is drawn into the drawing area's corner, 40 by 30 pixels of its colour")

        # A damaged file pasted (a file copied in a file manager comes with its name, spaces and all).
        count = browser.eval("Quorlith.messages.length")
        browser.eval("(function(){var d=new DataTransfer();"
                     "d.items.add(new File([new Uint8Array([137,80,78,71,13,10,26,10,1,2,3])], 'my broken (2).png', {type:'image/png'}));"
                     "Quorlith.canvas.dispatchEvent(new ClipboardEvent('paste', {clipboardData: d, bubbles: true}));})()")
        said = message_after(browser, count)
        check(said.startswith("cannot open my broken (2).png:") and "/opened" not in said,
              "a damaged picture pasted is refused by its own name (%s)" % said)

        # Typing text (the text tool, a press in the drawing area): Ctrl+V goes to the program.
        user_page(browser, base, "wait 1s\nkey r\nwait 300ms\nclick left 70 120\nwait 100ms\n"
                                 "click left 200 200\nwait 300ms\n")
        check(browser.eval("Module._web_reads_text()") == 1, "the program reads text")
        browser.eval("window.pasteKey = null; Quorlith.canvas.addEventListener('keydown', function(e) {"
                     " if (e.code === 'KeyV') pasteKey = e.defaultPrevented; });")
        count = browser.eval("Quorlith.messages.length")
        ctrl_v(browser)
        time.sleep(0.5)
        check(browser.eval("pasteKey") is True and browser.eval("Quorlith.messages.length") == count,
              "while the program reads text, Ctrl+V is the program's key and pastes nothing")
    finally:
        browser.send("Emulation.setFocusEmulationEnabled", enabled=False)
        browser.send("Browser.resetPermissions")


# A save dialog of the page's own making, as the browser's File System Access one answers: the
# file the user picked (its name, the bytes written), a closed dialog, or a browser that refuses.
FAKE_SAVE_DIALOG = """
window.dialogAsked = []; window.savedBytes = null;
window.showSaveFilePicker = function(options) {
  dialogAsked.push(options.suggestedName);
  if (window.dialogAnswer === 'closed') return Promise.reject(new DOMException('The user aborted a request.', 'AbortError'));
  if (window.dialogAnswer === 'refused') return Promise.reject(new DOMException('Must be handling a user gesture.', 'SecurityError'));
  var parts = [];
  return Promise.resolve({name: 'my drawing.png', createWritable: function() {
    return Promise.resolve({write: function(b) { parts.push(b); return Promise.resolve(); },
                            close: function() { return new Blob(parts).arrayBuffer().then(function(a) {
                              var u = new Uint8Array(a), s = '';
                              for (var i = 0; i < u.length; i += 8192) s += String.fromCharCode.apply(null, u.subarray(i, i + 8192));
                              savedBytes = btoa(s); }); }}); }});
};
"""


def a_save_goes_where_the_user_picks(browser, base):
    """Ctrl+S through the browser's save dialog: the file where and as the user picked it, the
    message naming it; a closed dialog saves nothing and says so; a refused one is a download."""
    user_page(browser, base)
    browser.eval(FAKE_SAVE_DIALOG)
    downloads = browser.eval("Quorlith.downloads.length")
    count = browser.eval("Quorlith.messages.length")
    browser.key("s", "KeyS", 83, modifiers=2)
    saved = browser.wait_for("savedBytes", 5)
    png = base64.b64decode(saved) if saved else b""
    suggested = (browser.eval("dialogAsked") or [""])[0]
    check(png[:8] == b"\x89PNG\r\n\x1a\n" and "qoSN" in png_chunk_types(png),
          "Ctrl+S writes the session's PNG into the file picked in the save dialog")
    check(suggested.startswith("quorlith-") and suggested.endswith(".png"), "the dialog suggests the save's own name (%s)" % suggested)
    browser.wait_for("Quorlith.messages.length > %d" % count, 5)
    messages = browser.eval("Quorlith.messages.slice(%d)" % count)
    check(messages == ["Saved my drawing.png"], "the message names the file as the user did (%s)" % messages)
    check(browser.eval("Quorlith.downloads.length") == downloads, "nothing is downloaded besides")

    for answer, what, expected in (("closed", "a closed save dialog saves nothing", 0),
                                   ("refused", "a browser refusing the dialog offers a download instead", 1)):
        browser.eval("window.dialogAnswer = '%s'; savedBytes = null;" % answer)
        count = browser.eval("Quorlith.messages.length")
        downloads = browser.eval("Quorlith.downloads.length")
        browser.key("s", "KeyS", 83, modifiers=2)
        time.sleep(1.0)
        messages = browser.eval("Quorlith.messages.slice(%d)" % count)
        got = browser.eval("Quorlith.downloads.length") - downloads
        if expected == 0:
            ok = got == 0 and messages == ["Not saved: the save dialog was closed"]
        else:
            name = browser.eval("Quorlith.downloads[Quorlith.downloads.length-1].name")
            ok = got == 1 and messages == ["Saved " + name]
        check(ok and browser.eval("savedBytes") is None, "%s (%s)" % (what, messages))


def download_bytes(browser, index=-1):
    """The bytes of a download the page offered (the last by default)."""
    data = browser.eval("fetch(Quorlith.downloads.at(%d).url).then(function(r){return r.arrayBuffer();}).then(function(a){"
                        "var u=new Uint8Array(a), s=''; for (var i=0;i<u.length;i+=8192) "
                        "s+=String.fromCharCode.apply(null,u.subarray(i,i+8192)); return btoa(s);})" % index)
    return base64.b64decode(data) if data else b""


def chunk_payload(png, kind):
    """The payload of a PNG's first chunk of a kind, or None."""
    pos = 8
    while pos + 8 <= len(png):
        length, name = struct.unpack(">I4s", png[pos:pos + 8])
        if name == kind:
            return png[pos + 8:pos + 8 + length]
        pos += 12 + length
    return None


def with_chunk_payload_damaged(png, kind):
    """The PNG with the last byte of a chunk's payload changed and the chunk's CRC made right again,
    so that only the payload's own checksum can tell."""
    pos = 8
    while pos + 8 <= len(png):
        length, name = struct.unpack(">I4s", png[pos:pos + 8])
        if name == kind:
            body = bytearray(png[pos + 8:pos + 8 + length])
            body[-1] ^= 0x55
            crc = struct.pack(">I", zlib.crc32(name + bytes(body)) & 0xFFFFFFFF)
            return png[:pos + 8] + bytes(body) + crc + png[pos + 12 + length:]
        pos += 12 + length
    raise ValueError("no %s chunk" % kind)


def saved_by_the_window(args, tmp, name, script, *options):
    """The drawing a headless run of the program saves at the end of `script`, as tmp/name."""
    path = os.path.join(tmp, name)
    with open(path + ".txt", "w") as f:
        f.write(script + "key Ctrl+S\nwait 100ms\n")
    saves = os.path.join(tmp, name + "-saves")
    subprocess.run([args.quorlith, "--headless", "--script", path + ".txt", "--save-dir", saves] + list(options),
                   check=True, timeout=60, stdout=subprocess.DEVNULL)
    os.rename(os.path.join(saves, os.listdir(saves)[0]), path)
    return path


def the_time_lapse_is_made_off_the_page(browser, base, args):
    """Drawings saved by the window, opened in the page: each one's "Download the time-lapse" is
    the GIF `quorlith --timelapse` makes of the same file (a making of one run, replayed straight
    on, and of two, through the replay of makings), made by the page's worker with its progress
    shown; a damaged making is refused by the file's name and its reason; Ctrl+F8 offers the
    time-lapse of the drawing so far as a download named as the window names it."""
    with tempfile.TemporaryDirectory() as tmp:
        brushes = open(next(s for s in args.script if s.endswith("brushes_script.txt"))).read()
        one_run = saved_by_the_window(args, tmp, "brushes.png", brushes, "--seed", "1")
        two_runs = saved_by_the_window(args, tmp, "resumed.png", "wait 1s\nkey r\nwait 300ms\nmove 300 200\n"
                                       "wait 50ms\npress left\nwait 50ms\nmove 400 300\nwait 50ms\nrelease left\n"
                                       "wait 300ms\n", "--open", one_run, "--seed", "2")
        damaged = os.path.join(tmp, "damaged.png")
        with open(damaged, "wb") as f:
            f.write(with_chunk_payload_damaged(open(one_run, "rb").read(), b"qoMK"))

        user_page(browser, base)
        button = "document.getElementById('timelapse')"
        check(browser.eval(button + ".hidden") is True, "no time-lapse is offered before a drawing with a making is opened")
        browser.eval("window.percents = []; (function(show) { Quorlith.timelapse.showProgress = function(what, p) {"
                     " percents.push(p); show(what, p); }; })(Quorlith.timelapse.showProgress)")
        for saved, what in ((one_run, "one run"), (two_runs, "two runs")):
            name = os.path.basename(saved)
            native = saved + ".gif"
            subprocess.run([args.quorlith, "--timelapse", saved, native], check=True, timeout=60)
            count = browser.eval("Quorlith.messages.length")
            browser.drop_file(saved, 320, 240)
            message_after(browser, count)
            check(browser.wait_for("!%s.hidden" % button, 5) is True, "an opened drawing with a making offers its "
                  "time-lapse (%s)" % what)
            browser.eval("percents = []")
            downloads = browser.eval("Quorlith.downloads.length")
            count = browser.eval("Quorlith.messages.length")
            browser.eval(button + ".click()")
            offered = browser.wait_for("Quorlith.downloads.length > %d && Quorlith.downloads.at(-1).name" % downloads, 60)
            gif = name[:-4] + "-timelapse.gif"
            check(offered == gif, "the time-lapse is offered as a download (%s)" % offered)
            print("      the worker made the time-lapse of %s in %.0f ms" % (what, browser.eval("Quorlith.timelapse.lastMs") or -1))
            same = download_bytes(browser) == open(native, "rb").read()
            check(same, "the page's time-lapse is the GIF quorlith --timelapse makes of the same file (%s)" % what)
            percents = browser.eval("percents")
            check(any(0 < p < 100 for p in percents), "the page shows the worker's progress (%d steps)" % len(percents))
            messages = browser.eval("Quorlith.messages.slice(%d)" % count)
            check(messages == ["Making the time-lapse of " + name, "Time-lapse " + gif],
                  "the page says what it makes and what it offered (%s)" % messages)

        count = browser.eval("Quorlith.messages.length")
        browser.drop_file(damaged, 320, 240)
        message_after(browser, count)
        count = browser.eval("Quorlith.messages.length")
        browser.eval(button + ".click()")
        said = browser.wait_for("Quorlith.messages.length > %d && Quorlith.messages.at(-1).indexOf('cannot') === 0 && "
                                "Quorlith.messages.at(-1)" % count, 30) or ""
        check(said.startswith("cannot make the time-lapse of damaged.png: its making is damaged ("),
              "a damaged making is refused by the file's name and its reason (%s)" % said)

    # The drawing so far (a foreign picture opened, an undo), as a save would keep it: the file the
    # page hands its worker is the one the next save writes, making and all, and the GIF is the
    # one quorlith --timelapse makes of it.
    with tempfile.TemporaryDirectory() as tmp:
        foreign, handed, native = (os.path.join(tmp, name) for name in ("red.png", "handed.png", "native.gif"))
        with open(foreign, "wb") as f:
            f.write(one_colour_png(60, 40, RED))
        user_page(browser, base)
        count = browser.eval("Quorlith.messages.length")
        browser.drop_file(foreign, 320, 240)
        message_after(browser, count)
        for x, y, press in ((200, 150, True), (330, 260, False), (250, 300, True), (420, 380, False)):
            browser.mouse("mouseMoved", x, y, pressed=not press)
            browser.mouse("mousePressed" if press else "mouseReleased", x, y)
            time.sleep(0.2)
            if not press and x == 330:
                browser.key("z", "KeyZ", 90, modifiers=2)
                time.sleep(0.3)
        browser.eval("window.showSaveFilePicker = undefined; (function(start) { Quorlith.timelapse.start = "
                     "function(from, to) { window.handed = FS.readFile(from); return start(from, to); }; })"
                     "(Quorlith.timelapse.start)")
        downloads = browser.eval("Quorlith.downloads.length")
        count = browser.eval("Quorlith.messages.length")
        browser.key("F8", "F8", 119, modifiers=2)
        said = message_after(browser, count)
        check(said == "Making the time-lapse of the drawing so far", "Ctrl+F8 says it makes the time-lapse (%s)" % said)
        offered = browser.wait_for("Quorlith.downloads.length > %d && Quorlith.downloads.at(-1).name" % downloads, 60) or ""
        gif = download_bytes(browser)
        check(offered.startswith("quorlith-") and offered.endswith("-timelapse.gif"),
              "Ctrl+F8 offers the time-lapse as a download named as the window names it (%s)" % offered)
        with open(handed, "wb") as f:
            f.write(base64.b64decode(browser.eval("(function() { var u = window.handed, s = ''; for (var i = 0; "
                                                  "i < u.length; i += 8192) s += String.fromCharCode.apply(null, "
                                                  "u.subarray(i, i + 8192)); return btoa(s); })()")))
        browser.key("s", "KeyS", 83, modifiers=2)
        saved = browser.wait_for("Quorlith.downloads.length > %d && Quorlith.downloads.at(-1).name.endsWith('.png')" %
                                 (downloads + 1), 10)
        session = lambda png: [chunk_payload(png, kind) for kind in (b"IDAT", b"qoSN")]
        check(saved and session(open(handed, "rb").read()) == session(download_bytes(browser)) and
              chunk_payload(open(handed, "rb").read(), b"qoMK"),
              "Ctrl+F8 replays the drawing as the next save keeps it, with its making")
        made = subprocess.run([args.quorlith, "--timelapse", handed, native], timeout=60, stderr=subprocess.PIPE, text=True)
        check(made.returncode == 0 and open(native, "rb").read() == gif,
              "Ctrl+F8's time-lapse is the one quorlith --timelapse makes of that file (%s)" % made.stderr.strip())


def stop(server):
    server.shutdown()
    server.server_close()


def the_page_installs_and_works_offline(browser, web_dir):
    """A copy of the page on a server of its own: installable, started again with the server
    gone, and a new build's service worker takes the place of the old one's cache."""
    with tempfile.TemporaryDirectory() as tmp:
        for name in PAGE_FILES + WORKER_FILES:
            os.makedirs(os.path.dirname(os.path.join(tmp, name)), exist_ok=True)
            shutil.copy(os.path.join(web_dir, name), os.path.join(tmp, name))
        server = serve(tmp)
        port = server.server_address[1]
        base = "http://127.0.0.1:%d/quorlith.html" % port
        try:
            browser.open(base)
            installed = browser.wait_for("Quorlith.offline.installMs", 10)
            if installed:
                print("      the service worker's first install took %.0f ms" % installed)
            check(bool(installed), "the service worker installs and takes over the page")
            errors = browser.send("Page.getInstallabilityErrors")["installabilityErrors"]
            check(errors == [], "Chromium reports no installability errors (%s)" % errors)
            manifest = browser.send("Page.getAppManifest")
            icons = json.loads(manifest.get("data") or "{}").get("icons", [])
            check(not manifest.get("errors") and any(i.get("sizes") == "512x512" for i in icons),
                  "the manifest is read without errors, with the icon up to 512 pixels")
            first = browser.eval("caches.keys()")
            check(len(first) == 1 and first[0].startswith("quorlith-"), "one cache, this build's (%s)" % first)

            stop(server)
            server = None
            check(browser.open(base) is not None and browser.state() is not None,
                  "with the page's server gone, a reload starts the program")
            made = browser.eval("new Promise(function(resolve) { Quorlith.timelapse.make("
                                "new TextEncoder().encode('wait 1s\\nkey r\\nwait 300ms\\nkey F6\\nwait 300ms\\n'),"
                                " function() {}, function(gif) { resolve(String.fromCharCode.apply(null, gif.subarray(0, 6))); },"
                                " resolve); })")
            check(made == "GIF89a", "with the page's server gone, its worker still makes a time-lapse (%s)" % made)

            # A new build: one of its files changed, its worker written as the build writes it.
            with open(os.path.join(tmp, "quorlith.js"), "a") as js:
                js.write("\n// another build\n")
            subprocess.run([sys.executable, OFFLINE_FILES, "worker", os.path.join(os.path.dirname(OFFLINE_FILES), "sw.js.in"),
                            os.path.join(tmp, "sw.js"), tmp] + [f for f in PAGE_FILES + WORKER_FILES if f != "sw.js"],
                           check=True)
            # Built a while later: the server's dates (whole seconds) say the files have changed.
            later = time.time() + 5
            for name in ("quorlith.js", "sw.js"):
                os.utime(os.path.join(tmp, name), (later, later))
            server = ThreadingHTTPServer(("127.0.0.1", port), partial(QuietHandler, directory=tmp))
            threading.Thread(target=server.serve_forever, daemon=True).start()
            browser.open(base)
            replaced = browser.wait_for("caches.keys().then(function(k) { return k.length === 1 && k[0] !== %s && k[0]; })"
                                        % json.dumps(first[0] if first else ""), 20)
            check(bool(replaced), "a new build's worker replaces the old cache with its own (%s)" % replaced)
        finally:
            if server:
                stop(server)


# ---- the command bar ----------------------------------------------------------------------------

# The screens the page is tried on with touch: a phone upright and on its side, and a tablet.
TOUCH_SCREENS = [(375, 667, 2), (667, 375, 2), (1024, 768, 1)]
STARTED = urllib.parse.urlencode({"script": "wait 1s\nkey r\nwait 300ms\n", "seed": 3, "speed": "max"})
# A script that ends while the title still waits for its key: the page is then the user's.
AT_TITLE = urllib.parse.urlencode({"script": "wait 300ms\n", "seed": 3, "speed": "max"})


def on_touch_screen(browser, size):
    width, height, dpr = size
    browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=dpr,
                 mobile=dpr > 1)
    browser.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)


def off_touch_screen(browser):
    browser.send("Emulation.setTouchEmulationEnabled", enabled=False)
    browser.send("Emulation.clearDeviceMetricsOverride")


def bar_button(group, label):
    return '#commands .panel[aria-label="%s"] button[data-label="%s"]' % (group, label)


def press_bar(browser, group, label):
    """A finger's tap on the group's tab, then on the button (scrolled into view, as a person
    scrolls the bar to it). A tap the browser took for something else (a long press, when the
    machine is too busy to send the finger's lifting in time) is tapped again."""
    for selector in ('#commands .tab[data-group="%s"]' % group, bar_button(group, label)):
        at = browser.eval("(function(){var e=document.querySelector(%s); e.scrollIntoView({block:'nearest'});"
                          "window.barClicked = false; e.addEventListener('click', function() { barClicked = true; },"
                          " {once: true}); var r=e.getBoundingClientRect();"
                          " return [r.left+r.width/2, r.top+r.height/2];})()" % json.dumps(selector))
        for _ in range(2):
            browser.tap_page(*at)
            if browser.wait_for("window.barClicked", 3):
                break


def until(browser, test, timeout=5.0):
    deadline = time.time() + timeout
    while True:
        if test(browser):
            return True
        if time.time() > deadline:
            return False
        time.sleep(0.05)


class Seen:
    """What the page showed before a press: the state, the screen, the audio queued, the files
    offered, the messages, the canvas's rows under the title band (where the host keys show)."""
    def __init__(self, browser):
        self.state, self.screen = browser.state(), browser.screen()
        self.audio = browser.eval("Quorlith.audioEnd")
        self.downloads = browser.eval("Quorlith.downloads.length")
        self.messages = browser.eval("Quorlith.messages.length")
        self.rows = canvas_rows(browser, 48, 16)


# What shows that a press reached the program: each a test of the page after it, given what it
# showed before and the marks the steps took.
def flips(name):
    return lambda b, seen, marks: b.state()[name] == 1 - seen.state[name]


def becomes(name, value):
    return lambda b, seen, marks: b.state()[name] == value


def goes_by(name, step):
    return lambda b, seen, marks: b.state()[name] == (seen.state[name] + step) & 0xFFFF


def screen_changes(b, seen, marks):
    return b.screen() != seen.screen


def title_band_changes(b, seen, marks):
    return b.screen()[:46 * W] != seen.screen[:46 * W]


def screen_is(mark):
    return lambda b, seen, marks: b.screen() == marks[mark]


def drawing_is(mark):
    return lambda b, seen, marks: drawing(b.screen()) == drawing(marks[mark])


def palette_changes(b, seen, marks):
    return b.state()["palette"] != seen.state["palette"]


def palette_is(mark):
    return lambda b, seen, marks: b.state()["palette"] == marks[mark]


def standard_palette(b, seen, marks):
    s = b.state()
    return s["palette"] == s["c_array3"] and seen.state["palette"] != s["c_array3"]


def warbles(b, seen, marks):
    return b.eval("Quorlith.audioEnd") > seen.audio


def says_something(b, seen, marks):
    return b.eval("Quorlith.messages.length") > seen.messages


def offers(ending):
    return lambda b, seen, marks: b.eval("Quorlith.downloads.length > %d && Quorlith.downloads[Quorlith.downloads."
                                         "length-1].name.endsWith(%s)" % (seen.downloads, json.dumps(ending)))


def host_keys_toggle(b, seen, marks):
    return canvas_rows(b, 48, 16) != seen.rows


def brush_size_by(step):
    return lambda b, seen, marks: b.state()["bsize"] == seen.state["bsize"] + step


def fills_with_a_pattern(b, seen, marks):
    return seen.state["fillmask"] is None and b.state()["fillmask"] is not None


def remap_with_no_rule(b, seen, marks):
    s = b.state()
    return s["type"] == 100 and s["mtype"] == -1


def the_program_ends(b, seen, marks):
    return b.eval("Quorlith.endedStatus") is not None


# The steps before a press: each leaves marks for the checks.
def mark_screen(name):
    def step(b, marks):
        marks[name] = b.screen()
    return step


def mark_palette(name):
    def step(b, marks):
        marks[name] = b.state()["palette"]
    return step


def draw_a_rectangle(b, marks):
    """Colour 2 picked (green: Alt+F9's exchange of green and blue changes it) and a rectangle
    dragged with a finger; the screen before and after marked."""
    b.touch("touchStart", (280 + 22 * 2, 458))
    b.touch("touchEnd")
    until(b, lambda b: b.state()["draw_color"] == 2)
    time.sleep(0.2)
    marks["fresh"] = b.screen()
    b.finger_drag((320, 200), (280, 170))
    b.touch("touchEnd")
    until(b, lambda b: drawing(b.screen()) != drawing(marks["fresh"]))
    time.sleep(0.3)
    marks["drawn"] = b.screen()


def keep_the_save(b, marks):
    """The newest download (the saved drawing) as a file, to open again."""
    data = base64.b64decode(b.eval(
        "fetch(Quorlith.downloads[Quorlith.downloads.length-1].url).then(r => r.arrayBuffer()).then(b => {"
        "var s = ''; var u = new Uint8Array(b); for (var i = 0; i < u.length; i += 8192)"
        " s += String.fromCharCode.apply(null, u.subarray(i, i + 8192)); return btoa(s); })"))
    marks["saved_file"] = os.path.join(marks["tmp"], "saved.png")
    open(marks["saved_file"], "wb").write(data)
    marks["saved"] = b.screen()


def then_press(group, label, wait=0.3):
    def step(b, marks):
        press_bar(b, group, label)
        time.sleep(wait)
    return step


def steps(*actions):
    def step(b, marks):
        for action in actions:
            action(b, marks)
    return step


def start_text(b, marks):
    """The text tool ("A" on the tool column) and a tap where the text starts."""
    b.touch("touchStart", (76, 120))
    b.touch("touchEnd")
    until(b, lambda b: b.state()["type"] == 8)
    time.sleep(0.2)
    b.touch("touchStart", (200, 250))
    b.touch("touchEnd")
    time.sleep(0.4)
    marks["no_text"] = b.screen()


def types_through_the_field(b, seen, marks):
    """The Keyboard button focuses the text field (which brings up a device's keyboard); text put
    into it as a device's keyboard puts it (input events) and a keyboard's keys reach the program."""
    if b.eval("document.activeElement && document.activeElement.id") != "typing":
        return False
    b.send("Input.insertText", text="H")
    if not until(b, lambda b: b.screen() != marks["no_text"]):
        return False
    time.sleep(0.3)
    marks["H"] = b.screen()
    b.key("i", "KeyI", 73, "i")
    ok = until(b, lambda b: b.screen() != marks["H"])
    time.sleep(0.3)
    marks["Hi"] = b.screen()
    return ok and b.eval("document.getElementById('typing').value") == ""


def deletes_then_composes(b, seen, marks):
    """Backspace takes the last letter away; a letter composed by an input method (shown while
    composing, then committed) arrives once."""
    if not until(b, lambda b: b.screen() == marks["H"]):
        return False
    b.send("Input.imeSetComposition", text="i", selectionStart=1, selectionEnd=1)
    time.sleep(0.1)
    b.send("Input.insertText", text="i")
    return until(b, lambda b: b.screen() == marks["Hi"])


def intercept_the_picker(b, marks):
    b.send("Page.setInterceptFileChooserDialog", enabled=True)
    del b.file_choosers[:]


def opens_a_chosen_file(b, seen, marks):
    """The Open button brings up the file picker; the file chosen there opens."""
    # Each call to the browser reads the events that came before its answer.
    if not until(b, lambda b: b.eval("1") and len(b.file_choosers) > 0):
        return False
    b.send("DOM.setFileInputFiles", files=[marks["saved_file"]], backendNodeId=b.file_choosers[0]["backendNodeId"])
    b.send("Page.setInterceptFileChooserDialog", enabled=False)
    return until(b, lambda b: drawing(b.screen()) == drawing(marks["saved"]))


def clears_the_drawing(b, seen, marks):
    now = drawing(b.screen())
    return now != drawing(seen.screen) and 2 not in now


# Every button of the command bar, pressed with a finger on a phone: what is done first, the
# button (its group and key), and what shows that the program got it. In an order that gives each
# key a place where it does something (Enter and the arrows in dialogs and the text, Y and N at
# the quit prompt, F7 and F10 the program's refusal), and leaves the program as the next needs it.
BAR_STEPS = [
    (draw_a_rectangle, "Edit", "Ctrl+Z", drawing_is("fresh")),
    (None, "Edit", "Ctrl+Y", drawing_is("drawn")),
    (None, "Edit", "Ctrl+S", offers(".png")),
    (keep_the_save, "Alt", "Alt+F9", palette_changes),
    (None, "Keys", "Enter", palette_changes),  # the next step: colour 2 exchanged back
    (then_press("Keys", "Esc"), "F1\u2013F10", "F6", flips("mirror_on")),  # after Esc ended the steps
    (None, "F1\u2013F10", "F8", flips("soundon")),
    (None, "F1\u2013F10", "F8", flips("soundon")),
    (None, "F1\u2013F10", "F9", flips("clearscreen")),
    (None, "F1\u2013F10", "F9", flips("clearscreen")),
    (None, "F1\u2013F10", "F3", flips("scroll_flag")),
    (None, "F1\u2013F10", "F5", palette_changes),
    (None, "F1\u2013F10", "F4", standard_palette),  # ends the cycling, then its own command
    (None, "F1\u2013F10", "F7", warbles),
    (None, "F1\u2013F10", "F10", warbles),
    (mark_screen("main"), "F1\u2013F10", "F1", screen_changes),
    (None, "Keys", "End", screen_is("main")),
    (None, "F1\u2013F10", "F2", title_band_changes),
    (None, "F1\u2013F10", "F6", flips("mirror_on")),  # ends the title, then its own command
    (None, "Keys", "\u2192", goes_by("linestyle", 3)),
    (None, "Keys", "\u2190", goes_by("linestyle", -3)),
    (mark_screen("main"), "Keys", "Home", screen_changes),
    (None, "Keys", "Enter", screen_is("main")),
    (mark_screen("main"), "Keys", "Esc", screen_changes),
    (None, "Keys", "N", screen_is("main")),
    (None, "Alt", "Alt+F3", screen_changes),
    (mark_palette("mixed"), "Keys", "\u2193", palette_changes),
    (None, "Keys", "\u2191", palette_is("mixed")),
    (then_press("Keys", "Enter"), "Alt", "Alt+F10", screen_changes),
    (None, "Ctrl", "Ctrl+\u2192", brush_size_by(1)),
    (None, "Ctrl", "Ctrl+\u2190", brush_size_by(-1)),
    (None, "Keys", "\u2192", screen_changes),
    (None, "Keys", "End", lambda b, seen, marks: screen_changes(b, seen, marks) and
        b.state()["bshape"] == seen.state["bshape"]),
    (steps(then_press("Alt", "Alt+F10"), then_press("Keys", "\u2192")), "Keys", "Enter",
        lambda b, seen, marks: b.state()["bshape"] != seen.state["bshape"]),
    (None, "Alt", "Alt+F6", becomes("fill_on", 1)),
    (None, "Alt", "Alt+F1", screen_changes),
    (None, "Keys", "Esc", becomes("fill_on", 0)),
    (None, "Alt", "Alt+F4", fills_with_a_pattern),
    (None, "Alt", "Alt+F5", becomes("fillmask", None)),
    (None, "Alt", "Alt+F8", becomes("type", 111)),
    (None, "Ctrl", "Ctrl+F2", becomes("type", 666)),
    (None, "Ctrl", "Ctrl+F3", becomes("type", 667)),
    (None, "Alt", "Alt+F2", screen_changes),
    (None, "Keys", "Esc", remap_with_no_rule),
    (None, "Ctrl", "Ctrl+F1", host_keys_toggle),
    (None, "Ctrl", "Ctrl+F1", host_keys_toggle),
    (None, "Ctrl", "Ctrl+F5", offers(".png")),
    (None, "Ctrl", "Ctrl+F6", says_something),
    (None, "Ctrl", "Ctrl+F6", offers(".wav")),
    (None, "Ctrl", "Ctrl+Shift+F5", says_something),
    (None, "Ctrl", "Ctrl+Shift+F5", offers(".gif")),
    (None, "Ctrl", "Ctrl+F7", offers(".txt")),
    (None, "Ctrl", "Ctrl+F8", offers("-timelapse.gif")),
    (start_text, "Keys", "Keyboard", types_through_the_field),
    (None, "Keys", "Backspace", deletes_then_composes),
    (steps(then_press("Keys", "Esc"), intercept_the_picker), "Edit", "Open", opens_a_chosen_file),
    (None, "Keys", "Del", clears_the_drawing),
    (None, "Keys", "Esc", screen_changes),
    (None, "Keys", "Y", the_program_ends),
]


def every_bar_button_reaches_the_program(browser, base):
    """On a phone, each of the command bar's buttons, pressed with a finger, reaches the program."""
    browser.open(base + "?" + STARTED)
    browser.wait_for("Quorlith.scriptFinished", 20)
    time.sleep(0.2)
    # Saves as downloads, which the steps read back (the save dialog has checks of its own).
    browser.eval("window.showSaveFilePicker = undefined;")
    pressed, marks = set(), {}
    with tempfile.TemporaryDirectory() as tmp:
        marks["tmp"] = tmp
        for before, group, label, shows in BAR_STEPS:
            if before:
                before(browser, marks)
            seen = Seen(browser)
            press_bar(browser, group, label)
            ok = until(browser, lambda b: shows(b, seen, marks))
            check(ok, "the command bar's %s %s reaches the program" % (group, label))
            pressed.add((group, label))
            time.sleep(0.05)
    every = browser.eval("Array.prototype.map.call(document.querySelectorAll('#commands .panel button[data-label]'),"
                         " function(b){return [b.parentNode.getAttribute('aria-label'), b.dataset.label];})") or []
    missed = [tuple(b) for b in every if tuple(b) not in pressed]
    check(every and not missed, "every button of the command bar was pressed (%d; not: %s)" % (len(every), missed))


LAYOUT_JS = """(function(){
  function box(e) { var r = e.getBoundingClientRect(); return {left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                                                              width: r.width, height: r.height}; }
  return {canvas: box(Quorlith.canvas), bar: box(CommandBar.element), toolbar: box(Quorlith.toolbar),
          shown: !CommandBar.element.hidden, innerWidth: innerWidth, innerHeight: innerHeight,
          dpr: devicePixelRatio, held: Quorlith.canvas.width, rendering: getComputedStyle(Quorlith.canvas).imageRendering,
          scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth};
})()"""

SMALL_TARGETS_JS = """(function(){
  var small = [];
  var tabs = document.querySelectorAll('#commands .tab');
  Array.prototype.forEach.call(document.querySelectorAll('#commands .panel'), function(panel, i) {
    tabs[i].click();
    Array.prototype.forEach.call(panel.querySelectorAll('button'), function(b) {
      b.scrollIntoView({block: 'nearest'});
      var r = b.getBoundingClientRect();
      if (r.width < 44 || r.height < 44 || r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight)
        small.push(b.dataset.label + ' ' + Math.round(r.width) + 'x' + Math.round(r.height) + '+' + Math.round(r.left) + '+' + Math.round(r.top));
    });
  });
  tabs[0].click();
  Array.prototype.forEach.call(document.querySelectorAll('#commands .tab, #toolbar button'), function(b) {
    if (b.hidden) return;  // offered only now and then (the time-lapse of an opened drawing)
    var r = b.getBoundingClientRect();
    if (r.width < 44 || r.height < 44) small.push(b.textContent + ' ' + Math.round(r.width) + 'x' + Math.round(r.height));
  });
  return small;
})()"""


def the_page_fits_the_screen(browser, size):
    """The screen as large as fits with the command bar beside it (below in portrait), its pixels
    square and crisp; every button a finger's size and on the screen."""
    width, height, dpr = size
    where = "%dx%d" % (width, height)
    g = browser.eval(LAYOUT_JS)
    c, bar, top = g["canvas"], g["bar"], g["toolbar"]
    check(g["shown"], "%s: on a touch screen the command bar shows" % where)
    portrait = height > width
    if portrait:
        placed = bar["top"] >= c["bottom"]
        room_w, room_h = g["innerWidth"], bar["top"] - top["bottom"]
    else:
        placed = bar["left"] >= c["right"]
        room_w, room_h = bar["left"], g["innerHeight"] - top["bottom"]
    check(placed, "%s: the command bar is %s the screen" % (where, "below" if portrait else "beside"))
    check(not g["scrolls"] and c["bottom"] <= g["innerHeight"] and bar["bottom"] <= g["innerHeight"] and
          bar["right"] <= g["innerWidth"], "%s: the screen and the bar fit without scrolling" % where)
    fills = max(c["width"] / room_w, c["height"] / room_h)
    check(fills >= 0.9, "%s: the screen fills %.0f%% of the room's width or height (%.0fx%.0f of %.0fx%.0f)"
          % (where, 100 * fills, c["width"], c["height"], room_w, room_h))
    check(abs(c["width"] * 3 - c["height"] * 4) < 0.01, "%s: the PC's pixels stay square" % where)
    shown = c["width"] * g["dpr"]
    whole = g["held"] == W and abs(shown / W - round(shown / W)) < 1e-6 and g["rendering"] == "pixelated"
    sharp = g["held"] % W == 0 and g["held"] >= shown and g["rendering"] == "auto"
    check(whole or sharp, "%s: %.3f device pixels a pixel, %s" % (where, shown / W, "a whole multiple" if whole else
          "enlarged %dx then reduced" % (g["held"] // W) if sharp else "neither whole nor sharp"))
    small = browser.eval(SMALL_TARGETS_JS)
    check(not small, "%s: every button is at least 44x44 CSS pixels and on the screen%s" %
          (where, "" if not small else ": " + ", ".join(small[:6])))


def a_tap_ends_the_title(browser, base, size):
    """The title waits for a key; a tap ends it with keys that change nothing (the tool stays the
    one it starts with), and the tap presses nothing: the drawing stays as it was."""
    where = "%dx%d" % size[:2]
    browser.open(base + "?" + AT_TITLE)
    browser.wait_for("Quorlith.scriptFinished", 20)
    check(browser.wait_for("Module._web_title_waits() === 1", 5) is True, "%s: the title waits for its key" % where)
    before = browser.screen()
    browser.touch("touchStart", (400, 300))
    browser.touch("touchEnd")
    ended = browser.wait_for("Module._web_title_waits() === 0", 5)
    time.sleep(0.4)
    check(ended is True and browser.state()["type"] == 1 and drawing(browser.screen()) == drawing(before),
          "%s: a tap ends the title, the first tool still current, and draws nothing" % where)
    browser.finger_drag((320, 200), (280, 170))
    browser.touch("touchEnd")
    check(until(browser, lambda b: drawing(b.screen()) != drawing(before)), "%s: then a finger draws" % where)


def a_tap_ends_a_resumed_title(browser, base):
    """A page resumed from its autosave shows the title first and carries out the key that ends
    it once the drawing is back: a tap there ends it, and the drawing comes back as it was kept,
    its tool (here not the one the program starts with) and settings too."""
    def new_page():
        browser.eval("window.previousPage = true")
        browser.send("Page.navigate", url=base)
        browser.wait_for("!window.previousPage && typeof Quorlith !== 'undefined' && Quorlith.readyAt !== null", 20)
        waits = browser.wait_for("Module._web_title_waits() === 1", 5)
        browser.touch("touchStart", (400, 300))
        browser.touch("touchEnd")
        return waits is True and browser.wait_for("Module._web_title_waits() === 0", 5) is True

    check(new_page(), "a tap ends the title of the page's own run")
    browser.eval("Quorlith.canvas.focus()")
    browser.key("e", "KeyE", 69, "e")  # the lined ellipse
    browser.key("F6", "F6", 117)  # mirror mode
    until(browser, lambda b: b.state()["type"] == 2 and b.state()["mirror_on"] == 1)
    fresh = drawing(browser.screen())
    browser.finger_drag((320, 200), (280, 170))
    browser.touch("touchEnd")
    until(browser, lambda b: drawing(b.screen()) != fresh)
    time.sleep(0.3)
    kept, kept_state = drawing(browser.screen()), browser.state()
    check(browser.wait_for("Quorlith.autosaveHolds()", 5) is True and kept_state["type"] == 2,
          "the autosave holds the drawing, its tool the ellipse")
    check(new_page() and until(browser, lambda b: drawing(b.screen()) == kept and b.state() == kept_state),
          "a tap on the title of the resumed page leaves its drawing, tool and settings as they were kept")
    quit_the_program(browser)


def the_commands_button_hides_the_bar(browser):
    """The toolbar's Commands button hides the bar (the screen grows) and shows it again."""
    def tap_toggle():
        r = browser.eval("(function(){var r=document.getElementById('command-toggle').getBoundingClientRect();"
                         "return [r.left+r.width/2, r.top+r.height/2];})()")
        browser.tap_page(*r)
        time.sleep(0.2)
    shown = browser.eval(LAYOUT_JS)
    tap_toggle()
    hidden = browser.eval(LAYOUT_JS)
    tap_toggle()
    again = browser.eval(LAYOUT_JS)
    check(not hidden["shown"] and hidden["canvas"]["width"] >= shown["canvas"]["width"] and again["shown"] and
          again["canvas"] == shown["canvas"], "the Commands button hides the bar and shows it again")


def bar_and_touch_costs(browser):
    """What the page's own handling of a finger's move and of a command bar press costs its main
    thread, with the mouse's move beside them, and what the program's answer to a move costs
    (printed, not held to a bound: speed is measured, not tested)."""
    costs = browser.eval("""(function(){
      var c = Quorlith.canvas, r = c.getBoundingClientRect(), n = 5000, i, t0, out = {};
      var wake = Quorlith.wake;
      function at(kind, x, y, type, target) {
        (target || window).dispatchEvent(new PointerEvent(kind, {pointerId: type === 'touch' ? 91 : 1,
          pointerType: type, isPrimary: true, buttons: 0, bubbles: true,
          clientX: r.left + x * r.width / 640, clientY: r.top + y * r.height / 480}));
      }
      function moves(type) {
        t0 = performance.now();
        for (i = 0; i < n; ++i) at('pointermove', 300 + i % 100, 300 + i % 50, type);
        return (performance.now() - t0) / n;
      }
      function dispatchOnly() {
        var d = document.createElement('div');
        t0 = performance.now();
        for (i = 0; i < n; ++i) at('pointermove', 300 + i % 100, 300 + i % 50, 'touch', d);
        return (performance.now() - t0) / n;
      }
      // The page's own work: the program is not woken, so it does not answer in between.
      Quorlith.wake = function() {};
      out.dispatch = dispatchOnly();
      out.mouse = moves('mouse');
      at('pointerdown', 300, 300, 'touch', c);
      out.touch = moves('touch');
      at('pointerup', 300, 300, 'touch');
      t0 = performance.now();
      for (i = 0; i < 200; ++i) CommandBar.press({key: 'F1', mods: 2});
      out.press = (performance.now() - t0) / 200;
      Quorlith.wake = wake;
      n = 500;
      out.answered = moves('mouse');
      return out;
    })()""")
    print("      the page's own work for a finger's move %.4f ms, a mouse's %.4f ms, a command bar press %.4f ms"
          " (the browser's dispatch of an event alone %.4f ms); the program's answer to a move %.3f ms" %
          (costs["touch"] - costs["dispatch"], costs["mouse"] - costs["dispatch"], costs["press"],
           costs["dispatch"], costs["answered"] - costs["mouse"]))


def the_command_bar_on_touch_screens(browser, base):
    """The page on a phone upright and on its side and on a tablet: it fits, a tap ends the title;
    on the phone every command bar button reaches the program, and a tap ends a resumed page's
    title leaving its drawing as it was."""
    try:
        for size in TOUCH_SCREENS:
            on_touch_screen(browser, size)
            a_tap_ends_the_title(browser, base, size)
            the_page_fits_the_screen(browser, size)
            if size == TOUCH_SCREENS[0]:
                the_commands_button_hides_the_bar(browser)
                bar_and_touch_costs(browser)
                every_bar_button_reaches_the_program(browser, base)
                a_tap_ends_a_resumed_title(browser, base)
        # Left here, where leaving asks (the last page was drawn on), so the next check's page is
        # left as it expects.
        browser.send("Page.navigate", url="about:blank")
    finally:
        off_touch_screen(browser)


# ---- the making of a drawing -------------------------------------------------------------------

def making_runs(png):
    """How many runs of the program the making chunk (qoMK) of a saved PNG holds; 0 without one."""
    pos = 8
    while pos + 8 <= len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        if kind == b"qoMK":
            raw = zlib.decompress(png[pos + 8 + 16:pos + 8 + length])  # after "QRLM", version, length, CRC
            count, shift = 0, 0
            for byte in raw:
                count |= (byte & 0x7F) << shift
                shift += 7
                if byte < 0x80:
                    return count
        pos += 12 + length
    return 0


def picture_of(png):
    """A saved PNG's picture (the drawing area's inside) as palette indices, and its width."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "saved.png")
        with open(path, "wb") as f:
            f.write(png)
        return png_indices(path), struct.unpack(">I", png[16:20])[0]


def drawing_area(screen, width, height):
    return b"".join(screen[y * W + 107:y * W + 107 + width] for y in range(46, 46 + height))


def replayed_natively(args, png, at=None):
    """The window's replay of a saved drawing, headless (to its end, or to the --replay-at times
    `at`): its screen and state where it stands."""
    with tempfile.TemporaryDirectory() as tmp:
        path, shot, state = (os.path.join(tmp, name) for name in ("saved.png", "shot.png", "state.json"))
        with open(path, "wb") as f:
            f.write(png)
        command = [args.quorlith, "--replay", path, "--headless", "--screenshot", shot, "--state", state]
        if at is not None:
            command += ["--replay-at", at]
        subprocess.run(command, check=True, timeout=120)
        state = json.load(open(state))
        state["font_info"]["filename"] = os.path.basename(state["font_info"]["filename"])
        return png_indices(shot), state


def ends_on_its_picture(screen, png):
    picture, width = picture_of(png)
    return drawing_area(screen, width, len(picture) // width) == picture


def a_fresh_page(browser, base):
    """The page's own run, its title ended, saves as downloads."""
    browser.open(base)
    time.sleep(0.3)
    browser.eval("Quorlith.canvas.focus(); window.showSaveFilePicker = undefined;")
    browser.key("r", "KeyR", 82, "r")
    time.sleep(0.5)


def drag_a_rectangle(browser, x, y):
    browser.mouse("mouseMoved", x, y)
    browser.mouse("mousePressed", x, y, True)
    for step in range(1, 6):
        browser.mouse("mouseMoved", x + 12 * step, y + 9 * step, True)
        time.sleep(0.03)
    browser.mouse("mouseReleased", x + 60, y + 45)
    time.sleep(0.3)


def saved_in_the_page(browser):
    """Ctrl+S: the saved drawing's bytes (a download)."""
    count = browser.eval("Quorlith.downloads.length")
    browser.key("s", "KeyS", 83, modifiers=2)
    browser.wait_for("Quorlith.downloads.length > %d" % count, 5)
    return download_bytes(browser)


def quit_the_program(browser):
    """The quit prompt's Y: the next page starts fresh."""
    browser.key("Escape", "Escape", 27)
    time.sleep(0.3)
    browser.key("y", "KeyY", 89, "y")
    browser.wait_for("Quorlith.endedStatus !== null", 10)


def the_pages_saves_carry_the_making(browser, base, args):
    """A drawing saved in the page holds its making, and the window's replay of it ends on the
    saved picture; a page resumed from its autosave carries the making on, so the next save's
    making holds the run before the reload too, and its replay still ends on its picture."""
    a_fresh_page(browser, base)
    drag_a_rectangle(browser, 300, 200)
    first = saved_in_the_page(browser)
    runs = making_runs(first)
    check(runs >= 1, "a drawing saved in the page holds its making (%d run)" % runs)
    screen, _ = replayed_natively(args, first)
    check(ends_on_its_picture(screen, first), "the window's replay of a drawing saved in the page ends on its picture")

    check(browser.wait_for("Quorlith.autosaveHolds()", 5) is True, "the autosave holds the drawing")
    a_fresh_page(browser, base)
    drag_a_rectangle(browser, 200, 300)
    second = saved_in_the_page(browser)
    check(making_runs(second) == runs + 1, "resumed from its autosave, the page carries the making on (%d runs, then %d)" %
          (runs, making_runs(second)))
    screen, _ = replayed_natively(args, second)
    check(ends_on_its_picture(screen, second), "the replay of the save after the reload ends on its picture")
    quit_the_program(browser)


# What the browser's storage holds for the autosave: each file's name, size and a checksum.
AUTOSAVE_STORED_JS = """new Promise(function(resolve) {
  var request = indexedDB.open('quorlith', 1);
  request.onsuccess = function() {
    var out = [], cursor = request.result.transaction('autosave').objectStore('autosave').openCursor();
    cursor.onsuccess = function() {
      var c = cursor.result;
      if (!c) { request.result.close(); return resolve(out.join(' ')); }
      var bytes = new Uint8Array(c.value), sum = 0;
      for (var i = 0; i < bytes.length; ++i) sum = (sum * 31 + bytes[i]) >>> 0;
      out.push(c.key + ':' + bytes.length + ':' + sum);
      c.continue();
    };
  };
})"""


def replay_state(browser):
    """The replay's state where it stands, its font named by the file alone (the page's fonts are
    the same files in another folder)."""
    state = json.loads(browser.eval("Quorlith.replay.state()"))
    state["font_info"]["filename"] = os.path.basename(state["font_info"]["filename"])
    return state


def replay_screen(browser):
    value = browser.eval("Quorlith.replay.screenBase64()")
    return base64.b64decode(value) if value else None


def replay_stands(browser, expression, timeout=20):
    return browser.wait_for("(function(){var s=Quorlith.replay.stat(); return !!s && (%s);})()" % expression, timeout)


def a_drawing_the_window_saved(args, tmp):
    """A scripted headless run of the program over two docs scripts, saved with Ctrl+S: its path."""
    bodies = [open(path).read().split("\n", 2)[2] for path in args.script[:3:2]]  # without their comments
    script_path = os.path.join(tmp, "making.txt")
    with open(script_path, "w") as f:
        f.write(bodies[0] + "wait 6s\n" + bodies[1] + "wait 1s\nkey Ctrl+S\nwait 1s\n")
    subprocess.run([args.quorlith, "--headless", "--no-autosave", "--script", script_path, "--seed", "5",
                    "--save-dir", tmp], check=True, timeout=120, stdout=subprocess.DEVNULL)
    return os.path.join(tmp, next(name for name in os.listdir(tmp) if name.endswith(".png")))


def watching_how_it_was_drawn(browser, base, args):
    """A drawing the window saved, opened in the page, offers "Watch how it was drawn"; the page's
    replay ends on its picture and state exactly, a seek back and forth lands on the frame that
    playing there shows, Space pauses and + and - change the speed; Esc goes back to the drawing
    as it was, and the replay wrote nothing into the autosave; the opened drawing's making goes on
    in the page's saves."""
    with tempfile.TemporaryDirectory() as tmp:
        path = a_drawing_the_window_saved(args, tmp)
        png = open(path, "rb").read()
        end_screen, end_state = replayed_natively(args, png)
        at_screen, at_state = replayed_natively(args, png, "7")
        a_fresh_page(browser, base)
        browser.drop_file(path, 300, 200)
        offered = browser.wait_for("!document.getElementById('replay-watch').hidden", 5)
    check(offered is True, "an opened drawing that holds its making offers \"Watch how it was drawn\"")
    check(browser.wait_for("Quorlith.autosaveHolds()", 5) is True, "the autosave holds the opened drawing")
    before, state_before = drawing(browser.screen()), browser.state()
    browser.eval("window.previousPage = true; document.getElementById('replay-watch').click()")
    started = browser.wait_for("!window.previousPage && typeof Quorlith !== 'undefined' && Quorlith.replay.active &&"
                               " Quorlith.readyAt !== null && Quorlith.replay.stat() !== null", 20)
    check(bool(started), "the page starts again as the replay")
    stored = browser.eval(AUTOSAVE_STORED_JS)
    browser.eval("Quorlith.canvas.focus()")

    # Speeds: twice faster is 4x, four times slower from there the slowest, 1/4x; = is + too.
    for key, code, vk, count, speed in (("+", "Equal", 187, 2, 4), ("-", "Minus", 189, 4, 0.25),
                                        ("=", "Equal", 187, 2, 1)):
        for _ in range(count):
            browser.key(key, code, vk, key)
        check(replay_stands(browser, "s.speed === %s" % speed, 5) is True, "%s %d times: %sx" % (key, count, speed))
    browser.key(" ", "Space", 32, " ")
    check(replay_stands(browser, "s.paused", 5) is True, "Space pauses")
    paused_at = browser.eval("Quorlith.replay.stat().target")
    time.sleep(0.5)
    check(browser.eval("Quorlith.replay.stat().target") == paused_at, "paused, the replay stands still")
    browser.key(" ", "Space", 32, " ")
    check(replay_stands(browser, "!s.paused && s.target > %r" % paused_at, 5) is True, "Space again plays on")

    browser.key("End", "End", 35)
    check(replay_stands(browser, "s.position >= s.length && s.paused") is True, "End goes to the end and stands there")
    check(replay_screen(browser) == end_screen and ends_on_its_picture(end_screen, png),
          "the page's replay ends on the saved picture exactly, as the window's does")
    check(replay_state(browser) == end_state, "and on its state")
    # From the end to the start and on to 7 s, then on to 9 s and back 2 from a kept moment: the
    # frame the window's replay shows having played to 7 s straight.
    length = browser.eval("Quorlith.replay.stat().length")
    def steps(key, code, vk, count, to):
        for _ in range(count):
            browser.key(key, code, vk)
        return replay_stands(browser, "s.target === %d && s.position >= %d && s.position < %d.01" % (to, to, to))
    browser.key("Home", "Home", 36)
    check(steps("ArrowRight", "ArrowRight", 39, 7, 7) is True, "Home and Right 7 times play to 7 s")
    straight = browser.eval("Quorlith.replay.stat().position")
    check(steps("ArrowRight", "ArrowRight", 39, 2, 9) and steps("ArrowLeft", "ArrowLeft", 37, 2, 7) is True,
          "Right twice and Left twice stand at 7 s again")
    check(browser.eval("Quorlith.replay.stat().position") == straight, "to the same nanosecond, from a kept moment")
    check(replay_screen(browser) == at_screen and replay_state(browser) == at_state,
          "a seek back and forth lands on the frame (and state) that playing to 7 s shows")
    print("      the page's replay: %.1f s of making" % length)
    check(browser.eval(AUTOSAVE_STORED_JS) == stored, "the replay wrote nothing into the autosave")

    browser.eval("window.previousPage = true")
    browser.key("Escape", "Escape", 27)
    back = browser.wait_for("!window.previousPage && typeof Quorlith !== 'undefined' && !Quorlith.replay.active &&"
                            " Quorlith.readyAt !== null", 20)
    check(bool(back) and until(browser, lambda b: drawing(b.screen()) == before and b.state() == state_before, 10),
          "Esc goes back to the drawing as it was, its tool and settings too")
    # The opened drawing's making goes on in the page's: the window's run, the run that opened
    # it, and the run resumed after the replay.
    browser.eval("Quorlith.canvas.focus(); window.showSaveFilePicker = undefined;")
    saved = saved_in_the_page(browser)
    screen, _ = replayed_natively(args, saved)
    check(making_runs(saved) == making_runs(png) + 2 and ends_on_its_picture(screen, saved),
          "a save after the round trip carries the opened drawing's making on (%d runs) and replays to its picture" %
          making_runs(saved))
    quit_the_program(browser)
    return png


# The replay's keys on the command bar, tapped in this order, and what the replay then shows (its
# stat, s), as the keys do: paused, the steps land on whole seconds.
def stands_at(second):
    return "s.target === %d && s.position >= %d && s.position < %d.01" % (second, second, second)


REPLAY_BAR_STEPS = [
    ("Space", "s.paused"),
    ("+", "s.speed === 2"),
    ("\u2212", "s.speed === 1"),
    ("Home", stands_at(0)),
    ("\u2192", stands_at(1)),
    ("\u2192", stands_at(2)),
    ("\u2190", stands_at(1)),
    ("End", "s.target === s.length && s.position >= s.length && s.paused"),
    ("Space", "!s.paused && s.target < s.length"),  # at the end: again from the start
]


def the_replays_keys_on_the_command_bar(browser, base, png):
    """On a phone the replay's command bar has the replay's keys alone (the drawing's are back
    after it), and a tap on each does what its key does; its Esc goes back to the drawing."""
    on_touch_screen(browser, TOUCH_SCREENS[0])
    try:
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "watched.png")
            open(path, "wb").write(png)
            a_fresh_page(browser, base)
            browser.drop_file(path, 300, 200)
            browser.wait_for("!document.getElementById('replay-watch').hidden", 5)
        check(browser.wait_for("Quorlith.autosaveHolds()", 5) is True, "the autosave holds the opened drawing")
        before, state_before = drawing(browser.screen()), browser.state()
        browser.eval("window.previousPage = true; document.getElementById('replay-watch').click()")
        started = browser.wait_for("!window.previousPage && typeof Quorlith !== 'undefined' && Quorlith.replay.active &&"
                                   " Quorlith.readyAt !== null && Quorlith.replay.stat() !== null", 20)
        groups = browser.eval("Array.prototype.map.call(document.querySelectorAll('#commands .tab'),"
                              " function(t){return t.dataset.group;})")
        check(bool(started) and groups == ["Replay"] and not browser.eval("CommandBar.element.hidden"),
              "on a phone the replay's command bar shows the replay's keys alone (%s)" % groups)
        every = set(browser.eval("Array.prototype.map.call(document.querySelectorAll('#commands .panel button[data-label]'),"
                                 " function(b){return b.dataset.label;})") or [])
        pressed = set()
        for label, shows in REPLAY_BAR_STEPS:
            press_bar(browser, "Replay", label)
            check(replay_stands(browser, shows, 5) is True, "the replay's bar: %s (%s)" % (label, shows))
            pressed.add(label)
        browser.eval("window.previousPage = true")
        press_bar(browser, "Replay", "Esc")
        pressed.add("Esc")
        back = browser.wait_for("!window.previousPage && typeof Quorlith !== 'undefined' && !Quorlith.replay.active &&"
                                " Quorlith.readyAt !== null", 20)
        check(bool(back) and until(browser, lambda b: drawing(b.screen()) == before and b.state() == state_before, 10),
              "the replay's bar: Esc goes back to the drawing as it was")
        check(every and every == pressed, "every button of the replay's bar was tapped (%s; not: %s)" %
              (len(every), sorted(every - pressed)))
        check("Replay" not in browser.eval("Array.prototype.map.call(document.querySelectorAll('#commands .tab'),"
                                           " function(t){return t.dataset.group;})"),
              "back at the drawing the bar has the drawing's keys again")
        quit_the_program(browser)
    finally:
        off_touch_screen(browser)


def skip(reason):
    if os.environ.get("QUORLITH_WEB_REQUIRED"):
        print("FAIL  the page must be tested here, but " + reason)
        return 1
    print("skipped: " + reason)
    return SKIP


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web-dir", required=True)
    parser.add_argument("--quorlith", required=True)
    parser.add_argument("--script", action="append", required=True)
    args = parser.parse_args()
    if not all(os.path.exists(os.path.join(args.web_dir, f)) for f in PAGE_FILES + WORKER_FILES):
        return skip("there is no page in %s (make web builds it)" % args.web_dir)
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    try:
        import websocket  # noqa: F401
    except ImportError:
        chromium = None
    if chromium is None:
        return skip("it needs Chromium and python3-websocket (scripts/setup --web)")

    size = sum(os.path.getsize(os.path.join(args.web_dir, f)) for f in PAGE_FILES)
    print("      the page's files: %d bytes" % size)
    check(size < 2 * 1024 * 1024, "the page's files take under 2 MB")
    print("      the time-lapse worker's files: %d bytes" % sum(os.path.getsize(os.path.join(args.web_dir, f))
                                                           for f in WORKER_FILES))

    server = serve(args.web_dir)
    base = "http://127.0.0.1:%d/quorlith.html" % server.server_address[1]
    profile = tempfile.mkdtemp(prefix="quorlith-chromium-")
    browser = Browser(chromium, profile)
    try:
        start = time.time()
        browser.open(base)
        ready = browser.eval("Quorlith.readyAt")
        print("      ready (title running) %.0f ms after the page was asked for" % ready)
        the_image_kernels_match_the_reference(browser)
        a_browser_without_simd_is_told_so(browser, base)
        for i, script in enumerate(args.script):
            scripted_run_matches_headless(browser, base, args, script, seed=i + 1)
        foreign_scripts_are_refused(browser, base)
        a_bad_script_is_refused_with_its_message(browser, base)
        the_page_around_the_program(browser, base, args.web_dir)
        real_input_reaches_the_program(browser, base)
        # Before the two-finger tap of the touch checks, after which this Chromium turns every
        # emulated touch into a mouse press, whatever page comes next.
        the_command_bar_on_touch_screens(browser, base)
        touch_reaches_the_program(browser, base)
        pasting_opens_a_picture(browser, base)
        a_save_goes_where_the_user_picks(browser, base)
        the_time_lapse_is_made_off_the_page(browser, base, args)
        the_drawing_is_kept_across_a_reload(browser, base)
        the_pages_saves_carry_the_making(browser, base, args)
        watched = watching_how_it_was_drawn(browser, base, args)
        the_replays_keys_on_the_command_bar(browser, base, watched)
        the_page_installs_and_works_offline(browser, args.web_dir)
        check(not browser.errors, "no errors in the console" + ("" if not browser.errors else ": " + "; ".join(browser.errors[:5])))
        print("      %.1f s in the browser" % (time.time() - start))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
