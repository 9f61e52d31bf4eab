#!/usr/bin/python3
"""The page's time-lapse beside the window's: for each saved drawing (by default the files each
docs script saves at its end, made here by the program headless), times `quorlith --timelapse`
(the process, start to end) and the page's worker (headless Chromium, the page served from
build-web/) making its 20-second GIF: from the worker's start to the GIF in the page, and of that
the replay's own time inside the worker (the rest is the worker fetching and compiling its
WebAssembly). Checks that the two GIFs are the same file and prints the figures, best of RUNS,
with the processor time the page's own thread spent meanwhile (what the worker leaves it: the
page's idle program, and handing the file and the GIF over).

    bench/timelapse_web.py [--quorlith build/quorlith] [--web-dir build-web] [--runs 3] [FILE.png ...]

An hour's making: `bench/timelapse_hour.py --saved --keep DIR`, then this with DIR/saves/*.png.
"""
import argparse
import base64
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import browser_test  # noqa: E402  (the page's test harness: the browser and the server)

# Started, then asked for until it is done (the browser's answer to a call waits 30 s at most).
MAKE_JS = """window.made = null;
fetch(%s).then(function(r) { return r.arrayBuffer(); }).then(function(a) {
  Quorlith.timelapse.make(new Uint8Array(a), function() {}, function(gif) {
    var s = '';
    for (var i = 0; i < gif.length; i += 8192) s += String.fromCharCode.apply(null, gif.subarray(i, i + 8192));
    window.made = {ms: Quorlith.timelapse.lastMs, replayMs: Quorlith.timelapse.lastReplayMs, gif: btoa(s)};
  }, function(why) { window.made = {error: why}; });
});
true"""


def saved_docs_drawings(quorlith, tmp):
    """Each docs script run headless with a save at its end: the saved files that hold a making."""
    files = []
    for script in sorted(glob.glob(os.path.join(HERE, "..", "docs", "*_script.txt"))):
        name = os.path.basename(script)[:-len("_script.txt")]
        with_save = os.path.join(tmp, name + ".txt")
        with open(with_save, "w") as f:
            f.write(open(script).read() + "\nkey Ctrl+S\nwait 100ms\n")
        saves = os.path.join(tmp, name + "-saves")
        subprocess.run([quorlith, "--headless", "--script", with_save, "--seed", "1", "--save-dir", saves],
                       check=True, stdout=subprocess.DEVNULL)
        saved = os.path.join(saves, sorted(os.listdir(saves))[0])
        if b"qoMK" not in open(saved, "rb").read():
            print("%s: its save holds no making (the script never leaves the title)" % name)
            continue
        files.append((name, saved))
    return files


def native_seconds(quorlith, png, gif, runs):
    best = None
    for _ in range(runs):
        if os.path.exists(gif):
            os.remove(gif)
        start = time.monotonic()
        subprocess.run([quorlith, "--timelapse", png, gif], check=True)
        took = time.monotonic() - start
        best = took if best is None else min(best, took)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quorlith", default=os.path.join(HERE, "..", "build", "quorlith"))
    parser.add_argument("--web-dir", default=os.path.join(HERE, "..", "build-web"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    tmp = tempfile.mkdtemp(prefix="quorlith-timelapse-web-")
    profile = os.path.join(tmp, "profile")
    server = browser_test.serve(tmp)
    browser = browser_test.Browser(shutil.which("chromium"), profile)
    try:
        files = [(os.path.basename(f), f) for f in args.files] or saved_docs_drawings(args.quorlith, tmp)
        # The page and the drawings from one server, so that the page may fetch them.
        for name in os.listdir(args.web_dir):
            path = os.path.join(args.web_dir, name)
            if os.path.isfile(path) or name == "icons":
                (shutil.copytree if os.path.isdir(path) else shutil.copy)(path, os.path.join(tmp, name))
        browser_test.user_page(browser, "http://127.0.0.1:%d/quorlith.html" % server.server_address[1])
        print("%-16s %9s %9s %11s %15s  %s" % ("drawing", "native s", "page s", "its replay", "page thread ms",
                                              "same GIF"))
        for i, (name, png) in enumerate(files):
            served = "drawing-%d.png" % i
            shutil.copy(png, os.path.join(tmp, served))
            native_gif = os.path.join(tmp, "native.gif")
            native = native_seconds(args.quorlith, png, native_gif, args.runs)
            best, replay, busy, same = None, None, None, True
            for _ in range(args.runs):
                before = browser.cpu_seconds()[0]
                browser.eval(MAKE_JS % ("'" + served + "'"))
                made = browser.wait_for("window.made", 3600)
                after = browser.cpu_seconds()[0]
                if "error" in made:
                    sys.exit("%s: %s" % (name, made["error"]))
                same = same and base64.b64decode(made["gif"]) == open(native_gif, "rb").read()
                if best is None or made["ms"] < best:
                    best, replay, busy = made["ms"], made["replayMs"], (after - before) * 1000
            print("%-16s %9.2f %9.2f %11.2f %15.0f  %s" % (name, native, best / 1000, replay / 1000, busy,
                                                           "yes" if same else "NO"))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
