#!/usr/bin/python3
"""What a presented frame costs the page, with the command bar shown and hidden and at the
screen's two kinds of scale, in headless Chromium:

    /usr/bin/python3 tests/web/page_frames.py build-web

F5 cycles the palette, so the program presents a frame at each of the page's display frames
(60 a second); for three seconds of it the page's own count of the frames and their cost (the
conversion, the overlay, the cursor and the canvas's drawing) and the main thread's processor
time per frame as Chromium counts it. Each case is run three times, the medians printed.
"""
import os
import shutil
import statistics
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test  # noqa: E402

# (what, width, height, device pixel ratio, touch, the command bar shown)
CASES = [
    ("2000x1100, a whole multiple (2x), bar hidden", 2000, 1100, 1, False, False),
    ("2000x1100, a whole multiple (2x), bar shown", 2000, 1100, 1, False, True),
    ("phone 375x667 at 2, the sharp scale (drawn 2x), bar shown", 375, 667, 2, True, True),
    ("phone 375x667 at 2, the sharp scale (drawn 2x), bar hidden", 375, 667, 2, True, False),
]
STARTED = urllib.parse.urlencode({"script": "wait 1s\nkey r\nwait 300ms\n", "seed": 3, "speed": "max"})


def one_run(browser, base, case):
    what, width, height, dpr, touch, bar = case
    browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=dpr, mobile=touch)
    browser.send("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)
    browser.open(base + "?" + STARTED)
    browser.wait_for("Quorlith.scriptFinished", 20)
    browser.eval("CommandBar.show(%s, false)" % ("true" if bar else "false"))
    fit = browser.eval("JSON.stringify(Quorlith.fit)")
    browser.eval("Quorlith.canvas.focus()")
    browser.key("F5", "F5", 116)
    time.sleep(0.5)
    before = browser.eval("Quorlith.frameCosts()")
    thread0, _ = browser.cpu_seconds()
    time.sleep(3.0)
    thread1, _ = browser.cpu_seconds()
    after = browser.eval("Quorlith.frameCosts()")
    browser.key("F4", "F4", 115)
    frames = after["frames"] - before["frames"]
    return fit, frames, (after["totalMs"] - before["totalMs"]) / frames, 1000 * (thread1 - thread0) / frames


def main():
    web_dir = sys.argv[1]
    server = browser_test.serve(web_dir)
    profile = tempfile.mkdtemp(prefix="quorlith-chromium-")
    browser = browser_test.Browser(shutil.which("chromium"), profile)
    base = "http://127.0.0.1:%d/quorlith.html" % server.server_address[1]
    results = {case[0]: [] for case in CASES}
    try:
        for _ in range(3):
            for case in CASES:
                results[case[0]].append(one_run(browser, base, case))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    for case in CASES:
        runs = results[case[0]]
        print("%-62s %s: %d frames in 3 s, a frame %.3f ms presenting, %.3f ms of the main thread" % (
            case[0], runs[0][0], statistics.median(r[1] for r in runs), statistics.median(r[2] for r in runs),
            statistics.median(r[3] for r in runs)))


if __name__ == "__main__":
    main()
