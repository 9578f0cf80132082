#!/usr/bin/python3
"""The game in a real browser, played by touch: headless Chromium (SwiftShader's WebGL 2) on a phone-sized,
high-density landscape screen opens the page built by ./web.sh, waits for the menu, taps Play, the first
truck's select button and level 1, holds the gas pedal, then holds it with one finger while a second holds
"<" (both held, the truck turns), and checks that the frames are drawn and change as they should and that
the console holds no error. Then a run that the autopilot finishes (?level=1&autopilot),
a reload, and the level panel with level 2 open: the progress was kept in the browser's storage.
The page is installable (Chromium reports no installability error) and plays offline: with the server
stopped it starts again from its service worker's files, keeps the progress and drives; a new build on the
server then replaces the kept files at the next start, the progress still there.

Usage: browser_test.py SITE_DIR [SHOTS_DIR]. Exits 77 (a skip for ctest) when the page is not built or
the browser is not installed; prints `[ figures ]` lines (download, first frame, frame rates, memory)."""
import gzip
import hashlib
import http.server
import json
import os
import re
import shutil
import struct
import sys
import tempfile
import threading
import time
import zlib

SKIP = 77
WIDTH, HEIGHT, DPR = 960, 540, 2  # CSS pixels and device pixel ratio of a landscape phone


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


site = sys.argv[1] if len(sys.argv) > 1 else ""
shots = sys.argv[2] if len(sys.argv) > 2 else ""
if not os.path.isfile(os.path.join(site, "haulroad.wasm")):
    skip("no browser build in %r (./web.sh build makes it)" % site)
for tool in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
    if not os.access(tool, os.X_OK):
        skip(tool + " is not installed (apt-get install chromium chromium-driver python3-selenium)")
try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    skip("selenium is not installed (apt-get install python3-selenium)")

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what)
    if not ok:
        failures.append(what)
    return ok


# ---- the page, served on 127.0.0.1 ---------------------------------------------------------------------

# A copy, so that a newer build can be put in its place later; 127.0.0.1 is a secure origin, as a service
# worker needs.
served = os.path.join(tempfile.mkdtemp(prefix="haulroad-site-"), "site")
shutil.copytree(site, served)


class Quiet(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=served, **k)

    def log_message(self, *a):
        pass


def serve(port=0):
    s = http.server.ThreadingHTTPServer(("127.0.0.1", port), Quiet)
    threading.Thread(target=s.serve_forever, daemon=True).start()
    return s


def stop(s):
    s.shutdown()
    s.server_close()


server = serve()
port = server.server_address[1]
base = "http://127.0.0.1:%d/" % port

size = 0
for name in ("index.html", "haulroad.js", "haulroad.wasm", "haulroad.data"):
    with open(os.path.join(site, name), "rb") as f:
        size += len(gzip.compress(f.read(), 9))
print("[ figures ] download_gzip_kb %.0f" % (size / 1024))

# ---- the browser -----------------------------------------------------------------------------------------

profile = tempfile.mkdtemp(prefix="haulroad-chromium-")
opts = webdriver.ChromeOptions()
for a in ("--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
          "--window-size=%d,%d" % (WIDTH, HEIGHT), "--user-data-dir=" + profile, "--autoplay-policy=no-user-gesture-required"):
    opts.add_argument(a)
opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)
console = []


def cdp(cmd, **params):
    return driver.execute_cdp_cmd(cmd, params)


def phone():
    cdp("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=DPR, mobile=True,
        screenOrientation={"type": "landscapePrimary", "angle": 90})
    cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    # Counts the page's frames, for the frame rates.
    cdp("Page.addScriptToEvaluateOnNewDocument", source="""
        window.hrFrames = 0;
        (function tick() { window.hrFrames++; requestAnimationFrame(tick); })();""")


def logs():
    for entry in driver.get_log("browser"):
        if entry["level"] == "SEVERE":
            print("console: %s (%s)" % (entry["message"][:300], entry.get("source")))
        console.append(entry)
    return console


def js(script):
    return driver.execute_script(script)


def button(name):
    return js("return window.Module && Module.hrButton ? Module.hrButton(%s) : null;" % json.dumps(name))


def wait_for(what, test, seconds):
    end = time.time() + seconds
    while time.time() < end:
        v = test()
        if v:
            return v
        time.sleep(0.1)
    check(False, "%s within %d s" % (what, seconds))
    return None


def wait_button(name, seconds=20):
    return wait_for("the button %s takes a press" % name, lambda: (lambda b: b if b and b["pressable"] else None)(button(name)), seconds)


def touch(kind, points):
    cdp("Input.dispatchTouchEvent", type=kind, touchPoints=points)


def key(kind, name, code, virtual):
    cdp("Input.dispatchKeyEvent", type=kind, key=name, code=code, windowsVirtualKeyCode=virtual,
        nativeVirtualKeyCode=virtual)


def tap(name, seconds=20):
    b = wait_button(name, seconds)
    if b is None:
        return False
    p = {"x": b["x"], "y": b["y"], "id": 1}
    touch("touchStart", [p])
    time.sleep(0.15)
    touch("touchEnd", [])
    time.sleep(0.3)
    return True


def decode_png(png):
    """RGB pixels of an 8-bit, non-interlaced RGB or RGBA PNG (what Chromium's screenshots are)."""
    pos, idat, width, height, channels = 8, b"", 0, 0, 3
    while pos < len(png):
        n, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "unexpected PNG format"
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride = zlib.decompress(idat), width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def screenshot(tag):
    png = driver.get_screenshot_as_png()
    if shots:
        os.makedirs(shots, exist_ok=True)
        with open(os.path.join(shots, tag + ".png"), "wb") as f:
            f.write(png)
    # A grid of 64 x 36 samples: colours drawn and how two frames differ.
    w, h, ch, rows = decode_png(png)
    return [rows[(y * h) // 36][((x * w) // 64) * ch + k] for y in range(36) for x in range(64) for k in range(3)]


def colours(px):
    return len({tuple(px[i:i + 3]) for i in range(0, len(px), 3)})


def difference(a, b):
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)


def async_js(script):
    """The value a promise-returning expression resolves to."""
    return driver.execute_async_script("var done = arguments[arguments.length - 1]; (%s).then(done, "
                                       "function (e) { done('error: ' + e); });" % script)


def kept_caches():
    return async_js("caches.keys()")


def worker_files(folder):
    """The service worker's version and its files with their hashes, as the build wrote them."""
    with open(os.path.join(folder, "sw.js"), encoding="utf-8") as f:
        text = f.read()
    version = re.search(r'const VERSION = "([0-9a-f]+)";', text)
    files = re.search(r"const FILES = (\{.*?\});", text)
    return (version.group(1) if version else None), (json.loads(files.group(1)) if files else {})


def start_menu_and_panel():
    """A fresh start: the menu, PLAY, the first truck; the level panel is then on screen."""
    phone()
    driver.get(base)
    tap("MainMenu.MenuSelection play", 30)
    tap("Menu/TruckPanel/next1")


def fps(seconds):
    f0, t0 = js("return window.hrFrames;"), time.time()
    time.sleep(seconds)
    return (js("return window.hrFrames;") - f0) / (time.time() - t0)


try:
    # ---- first visit: the menu, the truck, level 1 by touch, the gas held ----------------------------------
    phone()
    driver.get(base)
    first = wait_for("the first frame", lambda: js("return window.Module && Module.hrFirstFrameMs;"), 30)
    if first:
        print("[ figures ] first_frame_ms %.0f" % first)

    # Installable, and every file of the page kept by the service worker, as this build's.
    check(cdp("Page.getInstallabilityErrors")["installabilityErrors"] == [],
          "the page is installable: %s" % cdp("Page.getInstallabilityErrors"))
    version, files = worker_files(served)
    expected = {"index.html", "haulroad.js", "haulroad.wasm", "haulroad.data", "manifest.webmanifest",
                "icon-192.png", "icon-512.png"}
    check(set(files) == expected, "the service worker keeps the page's files: %s" % sorted(files))
    stale = [n for n, h in files.items()
             if hashlib.sha256(open(os.path.join(served, n), "rb").read()).hexdigest() != h]
    check(not stale, "the service worker names this build's files: %s differ" % stale)
    check(wait_for("the service worker in charge",
                   lambda: js("return !!(navigator.serviceWorker && navigator.serviceWorker.controller);"), 30),
          "the service worker controls the page after its first visit")
    check(wait_for("the page's files kept", lambda: kept_caches() == ["haulroad-" + version], 30),
          "the files are kept under this build's version")
    canvas = js("const c = document.getElementById('canvas'); return [c.width, c.height, c.clientWidth, c.clientHeight];")
    check(canvas == [WIDTH * DPR, HEIGHT * DPR, WIDTH, HEIGHT],
          "the canvas fills the page at the device pixel ratio: %s" % canvas)
    splash = screenshot("1-splash")
    check(colours(splash) > 8, "the splash is drawn")

    check(wait_button("MainMenu.MenuSelection play", 30) is not None, "the menu opens after the splash")
    time.sleep(1)
    print("[ figures ] menu_fps %.1f" % fps(3))
    menu = screenshot("2-menu")
    check(colours(menu) > 20, "the menu is drawn")
    check(difference(splash, menu) > 5, "the menu differs from the splash")

    tap("MainMenu.MenuSelection play")
    tap("Menu/TruckPanel/next1")
    tap("Menu/LevelPanel/Level1")
    check(wait_button("GasPedal", 30) is not None, "level 1 starts with its gas pedal")
    time.sleep(4)  # the mission text
    before = screenshot("3-level")
    check(difference(menu, before) > 5, "the level differs from the menu")

    # The gas pedal held by a finger for a few seconds.
    gas = button("GasPedal")
    touch("touchStart", [{"x": gas["x"], "y": gas["y"], "id": 1}])
    time.sleep(1)
    print("[ figures ] level_fps %.1f" % fps(3))
    print("[ figures ] level_scene_scale %.3f" % (js("return Module.hrSceneScale || 0;")))
    touch("touchEnd", [])
    after = screenshot("4-driven")
    check(difference(before, after) > 3, "holding the gas drives the truck: the frame changes (%.1f)" % difference(before, after))

    # Two fingers at once: the gas held, then a second finger on "<" while the first stays down. Both
    # buttons are held, and the truck turns, where the gas alone kept it straight.
    left = button("Canvas/Hud/Steering/SteerLeft")
    gas_point = {"x": gas["x"], "y": gas["y"], "id": 1}
    left_point = {"x": left["x"], "y": left["y"], "id": 2}

    def held(name):
        return bool((button(name) or {}).get("held"))

    def turned_from(start):
        now = js("return Module.hrTruck();")
        return now and abs((now["heading"] - start["heading"] + 180) % 360 - 180)

    touch("touchStart", [gas_point])
    time.sleep(1)
    straight = js("return Module.hrTruck();")
    time.sleep(1)
    drift = turned_from(straight) if straight else None
    ahead = js("return Module.hrTruck();")
    touch("touchStart", [gas_point, left_point])
    # The page draws a few frames a second on a busy machine: the presses show from the next one, and the
    # turn takes what game time it takes.
    if wait_for("both buttons held", lambda: held("GasPedal") and held("Canvas/Hud/Steering/SteerLeft"), 10):
        check(True, "a second finger on < holds it while the first holds the gas")
    if check(ahead is not None and drift is not None, "the page reports the truck"):
        turn = wait_for("a turn of 3 degrees", lambda: (lambda t: t if t and t > 3 else None)(turned_from(ahead)), 10)
        print("[ figures ] two_finger_turn_deg %.1f (gas alone %.1f)" % (turned_from(ahead) or 0, drift))
        check(turn is not None and drift < 1, "gas and < held by two fingers turn the truck (the gas alone kept it straight)")
        check(held("GasPedal"), "the gas is still held while the truck turns")
    touch("touchEnd", [])
    heap = js("return window.HEAP8 ? HEAP8.length : 0;")
    print("[ figures ] wasm_heap_mb %.0f" % (heap / 1048576))

    # ---- a second visit: level 1 finished by the autopilot, then a reload -----------------------------------
    # On a small screen: software rendering draws it fast enough for the game to keep near real time.
    cdp("Emulation.setDeviceMetricsOverride", width=480, height=270, deviceScaleFactor=1, mobile=True,
        screenOrientation={"type": "landscapePrimary", "angle": 90})
    driver.get(base + "?level=1&autopilot")
    wait_for("the autopilot's level 1 finish",
             lambda: any("level 1 complete" in e["message"] for e in logs()), 240)
    time.sleep(1)  # the settings copy to IndexedDB is asynchronous, and quick
    start_menu_and_panel()
    check(wait_button("Menu/LevelPanel/Level2", 10) is not None, "after a reload, the level panel has level 2 open")
    screenshot("5-level-panel")
    third = button("Menu/LevelPanel/Level3")
    check(third is not None and not third["pressable"], "level 3 is still locked")

    # ---- no network: the server stopped, the page starts from the kept files, keeps the progress, plays ----
    stop(server)
    start_menu_and_panel()
    check(wait_button("Menu/LevelPanel/Level2", 10) is not None, "offline, the level panel has level 2 open")
    tap("Menu/LevelPanel/Level1")
    check(wait_button("GasPedal", 30) is not None, "offline, level 1 starts")
    time.sleep(4)
    before = screenshot("6-offline-level")
    # The gas held by its key: what is checked here is that the kept page plays, and the first visit has
    # already driven by touch. On two busy cores Chromium delivered this visit's synthetic touches to the
    # page as mouse clicks only (no touch event reached even a listener on the window), so a held finger
    # could not be told from a tap there.
    key("keyDown", "w", "KeyW", 87)
    # A busy machine draws a few frames a second: the gas is held until the truck is going, however long the
    # game takes to get it there.
    going = wait_for("the truck going offline",
                     lambda: (lambda t: t if t and t["speed"] > 3 else None)(js("return Module.hrTruck();")), 20)
    key("keyUp", "w", "KeyW", 87)
    after = screenshot("7-offline-driven")
    check(going is not None and difference(before, after) > 3,
          "offline, holding the gas drives the truck (%.1f)" % difference(before, after))

    # ---- a new build on the server: the next start still runs the kept one (all its files from one build),
    # which hands over once loaded; the start after that is the new build, with the progress ----
    marker = '<meta name="haulroad-build" content="next">'
    with open(os.path.join(served, "index.html"), encoding="utf-8") as f:
        page = f.read()
    with open(os.path.join(served, "index.html"), "w", encoding="utf-8") as f:
        f.write(page.replace("<head>", "<head>\n" + marker, 1))
    files["index.html"] = hashlib.sha256(open(os.path.join(served, "index.html"), "rb").read()).hexdigest()
    new_version = hashlib.sha256(version.encode()).hexdigest()[:16]
    with open(os.path.join(served, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = re.sub(r'const VERSION = "[0-9a-f]+";', 'const VERSION = "%s";' % new_version, worker)
    worker = re.sub(r"const FILES = \{.*?\};", lambda m: "const FILES = %s;" % json.dumps(files), worker)
    with open(os.path.join(served, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)
    server = serve(port)
    phone()
    driver.get(base)
    wait_for("the first frame", lambda: js("return window.Module && Module.hrFirstFrameMs;"), 30)
    newer = js("return !!document.querySelector('meta[name=haulroad-build]');")
    check(not newer, "the start after an update still runs the kept build")
    check(wait_for("the new build kept", lambda: kept_caches() == ["haulroad-" + new_version], 30),
          "the new build's files replace the old ones: %s" % kept_caches())
    start_menu_and_panel()
    check(js("return !!document.querySelector('meta[name=haulroad-build]');"), "the next start is the new build")
    check(wait_button("Menu/LevelPanel/Level2", 10) is not None, "after the update, the level panel has level 2 open")

    # The browser's own notes on the synthetic touches (an "intervention": a touch sent by the test that
    # could not be cancelled) are no error of the page.
    errors = [e["message"] for e in logs() if e["level"] == "SEVERE" and e.get("source") != "intervention"]
    check(not errors, "the console holds no error: %s" % errors[:5])
finally:
    driver.quit()
    stop(server)

sys.exit(1 if failures else 0)
