#!/usr/bin/python3
"""The page's frame rate: the browser build in headless Chromium on its software renderer (SwiftShader's
WebGL 2), as a phone without a fast GPU meets it. A landscape page of WIDTH x HEIGHT CSS pixels at each
device pixel ratio asked for; the menu, then a level under the autopilot (?level=N&autopilot).

    bench/page_bench.py [--runs 3] [--ratios 1,2] [--level 1] [--seconds 10] SITE [SITE...]

SITE is a built page (build/web/site). With several, their runs are interleaved (run 1 of each, then run 2
of each), so a machine that gets busier meanwhile slows them alike. Prints one `name value` a line under a
`# site PATH ratio R` line, each the median over the runs:

    menu_fps            frames a second the page draws in the menu
    level_fps           the same in the level, from WARMUP seconds after its first frame on
    level_step_ms       the median time the game's frame takes on the page's thread (the browser's own
                        drawing, in its GPU process, comes after and is not in it)
    level_scene_scale   the scene's resolution scale at the end (the interface is at every device pixel)
    level_gpu_cpu_ms    CPU time of Chromium's GPU process a frame (SwiftShader draws there, on all the
                        cores it gets): the drawing's cost, which a busy machine does not inflate as it
                        does the frame rate
    level_page_cpu_ms   the same for the page's own process (the program, its WebGL calls)
"""
import argparse
import http.server
import os
import statistics
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

parser = argparse.ArgumentParser()
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--ratios", default="1,2")
parser.add_argument("--level", type=int, default=1)
parser.add_argument("--seconds", type=float, default=10)
parser.add_argument("--width", type=int, default=960)
parser.add_argument("--height", type=int, default=540)
parser.add_argument("--warmup", type=float, default=8,
                    help="seconds of the level before measuring (the mission text; the scene's scale settling)")
parser.add_argument("--no-menu", action="store_true", help="the level only")
parser.add_argument("--query", default="", help="more of the level's address, such as &truck=2")
parser.add_argument("sites", nargs="+")
args = parser.parse_args()
for s in args.sites:
    if not os.path.isfile(os.path.join(s, "haulroad.wasm")):
        sys.exit("page_bench: no page built in %s" % s)


def serve(site):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a, **k):
            super().__init__(*a, directory=site, **k)

        def log_message(self, *a):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Quiet)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# Counts the page's frames and times the callbacks the program runs in them (its frame).
COUNTER = """
window.hrFrames = 0;
window.hrSteps = [];
(function tick() { window.hrFrames++; requestAnimationFrame(tick); })();
(function () {
  var raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function (cb) {
    return raf(function (t) {
      var t0 = performance.now();
      cb(t);
      if (window.hrSteps.length < 100000) window.hrSteps.push(performance.now() - t0);
    });
  };
})();"""


def cpu_seconds(profile, kind):
    """User and system CPU time so far of the browser's processes of one type (gpu-process, renderer)."""
    total = 0.0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmd = f.read().replace(b"\0", b" ") + b" "  # Chromium rewrites its children's titles
            if ("--user-data-dir=%s " % profile).encode() not in cmd or ("--type=%s " % kind).encode() not in cmd:
                continue
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except OSError:
            pass
    return total


def one_run(site, ratio):
    server = serve(site)
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    profile = tempfile.mkdtemp(prefix="haulroad-bench-")
    opts = webdriver.ChromeOptions()
    for a in ("--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
              "--window-size=%d,%d" % (args.width, args.height), "--user-data-dir=" + profile,
              "--autoplay-policy=no-user-gesture-required"):
        opts.add_argument(a)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)
    out = {}
    try:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": args.width, "height": args.height, "deviceScaleFactor": ratio, "mobile": True,
            "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COUNTER})

        def measure(seconds):
            driver.execute_script("window.hrSteps = [];")
            g0, p0 = cpu_seconds(profile, "gpu-process"), cpu_seconds(profile, "renderer")
            f0, t0 = driver.execute_script("return window.hrFrames;"), time.time()
            time.sleep(seconds)
            f1, t1 = driver.execute_script("return window.hrFrames;"), time.time()
            g1, p1 = cpu_seconds(profile, "gpu-process"), cpu_seconds(profile, "renderer")
            steps = driver.execute_script("return window.hrSteps;")
            frames = max(f1 - f0, 1)
            scale = driver.execute_script("return window.Module && Module.hrSceneScale || 0;")
            return {"fps": (f1 - f0) / (t1 - t0), "step_ms": statistics.median(steps) if steps else 0,
                    "scene_scale": scale,
                    "gpu_cpu_ms": 1000 * (g1 - g0) / frames, "page_cpu_ms": 1000 * (p1 - p0) / frames}

        def first_frame():
            end = time.time() + 60
            while time.time() < end:
                if driver.execute_script("return window.Module && Module.hrFirstFrameMs;"):
                    return True
                time.sleep(0.1)
            return False

        if not args.no_menu:
            driver.get(base)
        if not args.no_menu and first_frame():
            time.sleep(9)  # the splash, then the menu settles
            out["menu_fps"] = measure(args.seconds / 2)["fps"]
        driver.get(base + "?level=%d&autopilot" % args.level + args.query)
        if first_frame():
            time.sleep(args.warmup)
            for k, v in measure(args.seconds).items():
                out["level_" + k] = v
    finally:
        driver.quit()
        server.shutdown()
    return out


figures = {}
for r in range(args.runs):
    for site in args.sites:
        for ratio in [float(x) for x in args.ratios.split(",")]:
            for k, v in one_run(site, ratio).items():
                figures.setdefault((site, ratio), {}).setdefault(k, []).append(v)
for site in args.sites:
    for ratio in [float(x) for x in args.ratios.split(",")]:
        print("# site %s ratio %g" % (site, ratio))
        for k, v in figures.get((site, ratio), {}).items():
            print("%s %.*f" % (k, 3 if k.endswith("scale") else 1, statistics.median(v)))
        sys.stdout.flush()
