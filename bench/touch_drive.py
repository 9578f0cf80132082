#!/usr/bin/python3
"""Level 1 finished by touch in headless Chromium: the page on a landscape phone's screen (touch emulated)
opens ?level=1&screendriver&seed=S&touch, and the screen-only driver, seeing only the drawn frames, holds
the on-screen pedals with one thumb and the steering buttons with the other: touch events dispatched on
the canvas as the browser sends a finger's, so they take the page's own touch path into SDL. A fresh
browser profile, so the touch scheme (steering by buttons) is the one in force; the script checks that
the steering buttons are shown and that a thumb holds them during the drive. It waits for the result line
and prints it with the time it took (real seconds and the page's frame rate).

Usage: touch_drive.py SITE_DIR [SEED] [TIMEOUT_S] [WxH]. The page is 640x360 by default (at pixel ratio 1),
the size the screen-only driver's table is measured at (bench/screen_drives.sh). Takes minutes on a loaded
machine: not run by CI.
Exits 0 when the level is completed, 1 when it fails or no result comes, 77 when the page or browser is
missing."""
import http.server
import json
import os
import re
import sys
import tempfile
import threading
import time

SKIP = 77
DPR = 1

site = sys.argv[1] if len(sys.argv) > 1 else ""
seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
limit = float(sys.argv[3]) if len(sys.argv) > 3 else 1200
size = re.fullmatch(r"([0-9]{3,4})x([0-9]{3,4})", sys.argv[4] if len(sys.argv) > 4 else "640x360")
if not size:
    print("touch_drive: give the page's size as WxH, not %r" % sys.argv[4])
    sys.exit(2)
WIDTH, HEIGHT = int(size.group(1)), int(size.group(2))
if not os.path.isfile(os.path.join(site, "haulroad.wasm")):
    print("skipped: no browser build in %r (./web.sh build makes it)" % site)
    sys.exit(SKIP)
try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    print("skipped: selenium is not installed (apt-get install python3-selenium)")
    sys.exit(SKIP)


class Quiet(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=site, **k)

    def log_message(self, *a):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = "http://127.0.0.1:%d/?level=1&screendriver&seed=%d&touch" % (server.server_address[1], seed)

profile = tempfile.mkdtemp(prefix="haulroad-touchdrive-")
opts = webdriver.ChromeOptions()
for a in ("--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
          "--window-size=%d,%d" % (WIDTH, HEIGHT), "--user-data-dir=" + profile,
          "--autoplay-policy=no-user-gesture-required"):
    opts.add_argument(a)
opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)


def cdp(cmd, **params):
    return driver.execute_cdp_cmd(cmd, params)


def js(script):
    return driver.execute_script(script)


status = 1
try:
    cdp("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=DPR, mobile=True,
        screenOrientation={"type": "landscapePrimary", "angle": 90})
    cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    cdp("Page.addScriptToEvaluateOnNewDocument", source="""
        window.hrFrames = 0;
        (function tick() { window.hrFrames++; requestAnimationFrame(tick); })();""")
    driver.get(url)
    started = time.time()
    result = None
    held = {"GasPedal": 0, "BrakePedal": 0, "Canvas/Hud/Steering/SteerLeft": 0,
                    "Canvas/Hud/Steering/SteerRight": 0}
    shown = dict(held)
    looks = 0
    dom = False  # the driver's touches dispatched as the page's touch events (browser.cpp)
    frames0 = None
    first = None
    while time.time() - started < limit and result is None:
        time.sleep(0.25)
        if first is None and js("return window.Module && Module.hrFirstFrameMs;"):
            first = time.time()
            frames0 = js("return window.hrFrames;")
        for name in held:
            b = js("return window.Module && Module.hrButton ? Module.hrButton(%s) : null;" % json.dumps(name))
            if b:
                shown[name] += 1
                held[name] += 1 if b.get("held") else 0
        looks += 1
        dom = dom or js("return !!(window.Module && Module.hrDriverTouches);")
        for entry in driver.get_log("browser"):
            m = re.search(r"level 1 (complete|failed)[^\"]*", entry["message"])
            if m:
                result = m.group(0).replace("\\n", "")
            elif entry["level"] == "SEVERE":
                print("console: " + entry["message"][:300])
    seconds = time.time() - (first or started)
    frames = js("return window.hrFrames;") - (frames0 or 0)
    print("url: %s at %dx%d" % (url, WIDTH, HEIGHT))
    print("result: " + (result or "none within %.0f s" % limit))
    print("[ figures ] touch_drive_seconds %.1f (from the first frame), page_fps %.1f" % (seconds, frames / max(seconds, 1e-3)))
    print("[ figures ] polls %d; held (shown) per button: %s" % (
        looks, ", ".join("%s %d (%d)" % (n.split("/")[-1], held[n], shown[n]) for n in held)))
    steering_shown = shown["Canvas/Hud/Steering/SteerLeft"] > 0
    thumbs = held["GasPedal"] > 0 and held["Canvas/Hud/Steering/SteerLeft"] + held["Canvas/Hud/Steering/SteerRight"] > 0
    print(("ok: " if steering_shown else "FAILED: ") + "the steering buttons are shown (the touch scheme is in force)")
    print(("ok: " if thumbs else "FAILED: ") + "a thumb held the gas and one a steering button")
    print(("ok: " if dom else "FAILED: ") + "the thumbs' touches went to the canvas as the browser's touch events")
    if result and "complete" in result and steering_shown and thumbs and dom:
        status = 0
finally:
    driver.quit()
    server.shutdown()
sys.exit(status)
