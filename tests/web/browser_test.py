#!/usr/bin/python3
"""The page in a real browser: headless Chromium, driven through its DevTools protocol.

Serves build-web/ on a local port, loads the page and checks that
  - a scripted run (?script= and ?speed=max) leaves the same screen (palette indices read back
    through the page's exported call) and the same state as the headless run of the program;
  - a bad script (?script=) is refused: the start ends with the parser's message on the page;
  - real mouse and key events reach the program: a colour pick, a drawn rectangle, F6, Esc then N;
  - touch on a phone-sized screen: a tap, a finger drag that releases, every cancel path
    releasing, a long press and a two-finger tap as the right button;
  - the page's own parts: its favicon, the canvas's label, the screen hidden at the end, a
    file:// start that says how to serve the page, a warning before leaving unsaved work, a
    browser without WebAssembly SIMD told so;
  - nothing is logged as an error, and the idle page stays under 5% of a processor;
  - the page's own run keeps its drawing: a reload brings it back (Ctrl+Z the fresh start), a
    quit prompt's Y does not; in fullscreen the page takes the keyboard (Keyboard Lock);
  - the page's files stay under 2 MB;
  - the page's image kernels (its SIMD128 one runs nowhere else) store and put as the
    pixel-by-pixel reference does, checked inside the page, which then times them;
  - it installs as an app (Chromium reports no installability errors), a reload with its server
    gone starts the program, and a new build's service worker replaces the old one's cache;
  - a pasted PNG (Ctrl+V with a picture on the clipboard) opens as a picture, a bad one is refused
    by its own name, and while the program reads text Ctrl+V is its key;
  - a save goes through the browser's save dialog where it has one (named as the user chose),
    a closed dialog saves nothing, and without the dialog a save is a download;
  - once the autosave is in the browser's storage, leaving the page asks nothing.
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
              "quorlith.webmanifest", "sw.js"] + ["icons/%d.png" % size for size in (48, 128, 192, 256, 512)]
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


def stop(server):
    server.shutdown()
    server.server_close()


def the_page_installs_and_works_offline(browser, web_dir):
    """A copy of the page on a server of its own: installable, started again with the server
    gone, and a new build's service worker takes the place of the old one's cache."""
    with tempfile.TemporaryDirectory() as tmp:
        for name in PAGE_FILES:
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

            # A new build: one of its files changed, its worker written as the build writes it.
            with open(os.path.join(tmp, "quorlith.js"), "a") as js:
                js.write("\n// another build\n")
            subprocess.run([sys.executable, OFFLINE_FILES, "worker", os.path.join(os.path.dirname(OFFLINE_FILES), "sw.js.in"),
                            os.path.join(tmp, "sw.js"), tmp] + [f for f in PAGE_FILES if f != "sw.js"], check=True)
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
    if not all(os.path.exists(os.path.join(args.web_dir, f)) for f in PAGE_FILES):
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
        touch_reaches_the_program(browser, base)
        pasting_opens_a_picture(browser, base)
        a_save_goes_where_the_user_picks(browser, base)
        the_drawing_is_kept_across_a_reload(browser, base)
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
