#!/usr/bin/python3
"""A picture of the page as a person sees it, for the README:

    /usr/bin/python3 tests/web/page_screenshot.py build-web docs/drawing_script.txt docs/web.png
    /usr/bin/python3 tests/web/page_screenshot.py --phone build-web docs/drawing_script.txt docs/phone.png
    /usr/bin/python3 tests/web/page_screenshot.py --phone --replay build/quorlith build-web \
        docs/tools_script.txt docs/phone_replay.png

Headless Chromium loads the page with the script (?speed=max, ?seed=1) and takes a screenshot of
the whole page: at a 1312x1040 window (the canvas at twice size) with the pointer moved over the
drawing, or with --phone on a phone's screen with touch (375x667 CSS pixels at device pixel ratio
2, so the picture is 750x1334), the command bar showing its Alt group.

With --replay QUORLITH the picture is of the page's replay instead: the program (headless, seed 1)
runs the script and saves the drawing, the page opens that file and plays its making ("Watch how
it was drawn"), paused two thirds of the way through (on a whole second, so the picture is the
same each time), the command bar showing the replay's keys.
"""
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test  # noqa: E402


def saved_drawing(quorlith, script, tmp):
    """The script's drawing saved by the program with its making: the file's path, named after
    the script (the page names it, and a saved file's own name holds the time of its save)."""
    with open(os.path.join(tmp, "script.txt"), "w") as f:
        f.write(open(script).read() + "wait 1s\nkey Ctrl+S\nwait 1s\n")
    subprocess.run([quorlith, "--headless", "--no-autosave", "--script", f.name, "--seed", "1", "--save-dir", tmp],
                   check=True, timeout=120, stdout=subprocess.DEVNULL)
    saved = os.path.join(tmp, next(name for name in os.listdir(tmp) if name.endswith(".png")))
    named = os.path.join(tmp, os.path.basename(script).replace("_script.txt", "").replace(".txt", "") + ".png")
    os.rename(saved, named)
    return named


def watch_paused(browser, base, path):
    """The page's replay of the drawing at path, paused on the whole second two thirds through."""
    browser.open(base)
    time.sleep(0.3)
    browser.eval("Quorlith.canvas.focus()")
    browser.key("r", "KeyR", 82, "r")  # ends the title
    time.sleep(0.5)
    browser.drop_file(path, 300, 200)
    browser.wait_for("!document.getElementById('replay-watch').hidden", 5)
    browser.wait_for("Quorlith.autosaveHolds()", 5)
    browser.eval("window.previousPage = true; document.getElementById('replay-watch').click()")
    browser.wait_for("!window.previousPage && typeof Quorlith !== 'undefined' && Quorlith.replay.active &&"
                     " Quorlith.readyAt !== null && Quorlith.replay.stat() !== null", 20)
    browser.eval("Quorlith.canvas.focus()")
    browser.key(" ", "Space", 32, " ")
    browser_test.replay_stands(browser, "s.paused", 5)
    second = int(browser.eval("Quorlith.replay.stat().length") * 2 / 3)
    browser.key("Home", "Home", 36)
    for _ in range(second):
        browser.key("ArrowRight", "ArrowRight", 39)
    browser_test.replay_stands(browser, browser_test.stands_at(second))


def main():
    args = sys.argv[1:]
    phone = args[:1] == ["--phone"]
    if phone:
        args = args[1:]
    quorlith = None
    if args[:1] == ["--replay"]:
        quorlith, args = args[1], args[2:]
    web_dir, script, out = args[:3]
    server = browser_test.serve(web_dir)
    base = "http://127.0.0.1:%d/quorlith.html" % server.server_address[1]
    profile = tempfile.mkdtemp(prefix="quorlith-chromium-")
    tmp = tempfile.mkdtemp(prefix="quorlith-drawing-")
    browser = browser_test.Browser(shutil.which("chromium"), profile)
    try:
        if phone:
            browser_test.on_touch_screen(browser, (375, 667, 2))
        else:
            browser.send("Emulation.setDeviceMetricsOverride", width=1312, height=1040, deviceScaleFactor=1,
                         mobile=False)
        if quorlith:
            watch_paused(browser, base, saved_drawing(quorlith, script, tmp))
        else:
            query = urllib.parse.urlencode({"script": open(script).read(), "seed": 1, "speed": "max"})
            browser.open(base + "?" + query)
            browser.wait_for("Quorlith.scriptFinished", 30)
            if phone:
                browser.eval("document.querySelector('#commands .tab[data-group=\"Alt\"]').click()")
        if not phone:
            browser.mouse("mouseMoved", 470, 330)
        time.sleep(0.4)
        open(out, "wb").write(base64.b64decode(browser.send("Page.captureScreenshot", format="png")["data"]))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
