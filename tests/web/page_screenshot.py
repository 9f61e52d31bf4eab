#!/usr/bin/python3
"""A picture of the page as a person sees it, for the README:

    /usr/bin/python3 tests/web/page_screenshot.py build-web docs/drawing_script.txt docs/web.png
    /usr/bin/python3 tests/web/page_screenshot.py --phone build-web docs/drawing_script.txt docs/phone.png

Headless Chromium loads the page with the script (?speed=max, ?seed=1) and takes a screenshot of
the whole page: at a 1312x1040 window (the canvas at twice size) with the pointer moved over the
drawing, or with --phone on a phone's screen with touch (375x667 CSS pixels at device pixel ratio
2, so the picture is 750x1334), the command bar showing its Alt group.
"""
import base64
import os
import shutil
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test  # noqa: E402


def main():
    args = sys.argv[1:]
    phone = args[:1] == ["--phone"]
    if phone:
        args = args[1:]
    web_dir, script, out = args[:3]
    server = browser_test.serve(web_dir)
    profile = tempfile.mkdtemp(prefix="quorlith-chromium-")
    browser = browser_test.Browser(shutil.which("chromium"), profile)
    try:
        if phone:
            browser_test.on_touch_screen(browser, (375, 667, 2))
        else:
            browser.send("Emulation.setDeviceMetricsOverride", width=1312, height=1040, deviceScaleFactor=1,
                         mobile=False)
        query = urllib.parse.urlencode({"script": open(script).read(), "seed": 1, "speed": "max"})
        browser.open("http://127.0.0.1:%d/quorlith.html?%s" % (server.server_address[1], query))
        browser.wait_for("Quorlith.scriptFinished", 30)
        if phone:
            browser.eval("document.querySelector('#commands .tab[data-group=\"Alt\"]').click()")
        else:
            browser.mouse("mouseMoved", 470, 330)
        time.sleep(0.4)
        open(out, "wb").write(base64.b64decode(browser.send("Page.captureScreenshot", format="png")["data"]))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
