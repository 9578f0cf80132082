// The page's side of the game, run before the program starts: the canvas, the options from the page's
// address, the settings store in IndexedDB, and what a phone's browser needs from the page itself (full
// screen and landscape on the first tap, the tilt from orientation events, the hint to turn the phone).

Module.canvas = document.getElementById("canvas");

// A few options may come from the address, for demos and tests: ?level=1&truck=2&autopilot&stats, and
// ?screendriver&seed=S&touch (the screen-only driver, pressing the on-screen buttons by touch).
// Only these, each checked, so an address cannot pass anything else to the program.
Module.arguments = (function () {
  var args = [];
  var q = new URLSearchParams(location.search);
  var number = function (name, lo, hi) {
    var v = q.get(name);
    if (v === null) return;
    if (!/^[0-9]{1,9}$/.test(v) || +v < lo || +v > hi) {
      console.warn("haulroad: ignored ?" + name + "=" + v + " (a number from " + lo + " to " + hi + ")");
      return;
    }
    args.push("--" + name, String(+v));
  };
  number("level", 1, 10);
  number("truck", 1, 3);
  if (q.has("autopilot") && q.has("screendriver")) {
    console.warn("haulroad: ignored ?screendriver (the autopilot drives)");
    q.delete("screendriver");
  }
  if (q.has("autopilot")) args.push("--autopilot");
  if (q.has("screendriver")) {
    args.push("--screen-driver");
    number("seed", 0, 999999999);
    if (q.has("touch")) args.push("--touch");
  } else if (q.has("seed") || q.has("touch")) {
    console.warn("haulroad: ignored ?seed and ?touch (they go with ?screendriver)");
  }
  if (q.has("stats")) args.push("--stats");
  return args;
})();

// The settings store's folder lives in IndexedDB: filled from it before the program starts, written back
// after every change of a setting (browser.cpp).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("hr-store");
  FS.syncfs(true, function (err) {
    if (err) console.warn("haulroad: the saved settings could not be read from the browser: " + err);
    removeRunDependency("hr-store");
  });
});

// main has returned to the page with the run's state in its frames: keep the stack below them (see
// runFrames in browser.cpp). Nothing else runs between main's return and this.
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  if (Module.hrLiveStack) stackRestore(Module.hrLiveStack);
});

// The game's files kept by the page's service worker (sw.js), so it starts with no network after one
// visit. A newer build's worker installs beside the running one and takes over only once this page has all
// its files (the first frame): the next start is the new build, and no page ever mixes two builds' files.
// A worker needs a secure page (https, or 127.0.0.1 and localhost).
Module.hrOffline = (function () {
  var registration = null, loaded = false;
  var takeOver = function () {
    if (loaded && registration && registration.waiting) registration.waiting.postMessage("take-over");
  };
  var watch = function (worker) {
    if (!worker) return;
    worker.addEventListener("statechange", function () {
      if (worker.state === "installed") takeOver();
    });
  };
  if (typeof navigator !== "undefined" && "serviceWorker" in navigator && window.isSecureContext) {
    navigator.serviceWorker.register("sw.js").then(function (r) {
      registration = r;
      watch(r.installing);
      r.addEventListener("updatefound", function () { watch(r.installing); });
      takeOver();
    }).catch(function (err) {
      console.warn("haulroad: the game cannot be kept for play without a network: " + err);
    });
  }
  return { loaded: function () { loaded = true; takeOver(); } };
})();

// Called by the program once its first frame is drawn (browser.cpp).
Module.hrFirstFrame = function () {
  Module.hrFirstFrameMs = performance.now();
  var l = document.getElementById("loading");
  if (l) l.remove();
  Module.hrOffline.loaded();
};

(function () {
  var note = function (text) {
    var n = document.getElementById("tilt-note");
    if (!n) return;
    n.textContent = text;
    n.style.display = "block";
    setTimeout(function () { n.style.display = "none"; }, 6000);
  };

  // The tilt across the screen in g, as the game's accelerometer x: gravity along the device's axis that
  // runs across the screen as it is held now (from the orientation's beta and gamma angles).
  var onOrientation = function (e) {
    if (e.beta === null || e.gamma === null) return;
    var b = e.beta * Math.PI / 180, g = e.gamma * Math.PI / 180;
    var angle = (screen.orientation && typeof screen.orientation.angle === "number")
      ? screen.orientation.angle : (window.orientation || 0);
    var x;
    if (angle === 90) x = Math.sin(b);
    else if (angle === 270 || angle === -90) x = -Math.sin(b);
    else x = Math.cos(b) * Math.sin(g);
    Module.hrTiltX = x;
  };
  var listenTilt = function () {
    window.addEventListener("deviceorientation", onOrientation);
  };
  var askTilt = function () {
    // Some browsers ask the player first, and only from a tap.
    if (typeof DeviceOrientationEvent !== "undefined" &&
        typeof DeviceOrientationEvent.requestPermission === "function") {
      DeviceOrientationEvent.requestPermission().then(function (state) {
        if (state === "granted") listenTilt();
        else note("Motion access was refused, so tilting the phone does not steer. " +
                  "Use the wheel or the arrow buttons (the steering button in a level switches).");
      }).catch(function () {
        note("This browser does not give the game the phone's tilt. Use the wheel or the arrow buttons.");
      });
    } else {
      listenTilt();
    }
  };

  // The first tap: full screen and landscape where the browser allows (it refuses outside a tap), and the
  // tilt permission. Audio starts on the same tap (SDL resumes the browser's audio on the first input).
  var first = true;
  var onFirstTap = function () {
    if (!first) return;
    first = false;
    var el = document.documentElement;
    var fs = el.requestFullscreen || el.webkitRequestFullscreen;
    var coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
    if (coarse && fs) {
      try {
        var p = fs.call(el, { navigationUI: "hide" });
        var lock = function () {
          if (screen.orientation && screen.orientation.lock)
            screen.orientation.lock("landscape").catch(function () {});
        };
        if (p && p.then) p.then(lock).catch(function () {}); else lock();
      } catch (e) { /* full screen is a nicety */ }
    }
    askTilt();
  };
  window.addEventListener("touchend", onFirstTap, { passive: true });
  window.addEventListener("click", onFirstTap, { passive: true });
  if (typeof DeviceOrientationEvent === "undefined" ||
      typeof DeviceOrientationEvent.requestPermission !== "function") listenTilt();
})();

// For the page's tests: where the button that a scenario's `press NAME` would press is, in CSS pixels,
// whether it takes a press and whether a pointer holds it; null when none is shown (browser.cpp).
Module.hrButton = function (name) {
  if (!Module.hrFirstFrameMs) return null;  // the program is not running yet
  var n = lengthBytesUTF8(name) + 1;
  var p = _malloc(n);
  stringToUTF8(name, p, n);
  var answer = UTF8ToString(_hr_web_button(p));
  _free(p);
  return JSON.parse(answer);
};

// And how the truck goes in a level: its heading in degrees and its speed in m/s; null outside one.
Module.hrTruck = function () {
  if (!Module.hrFirstFrameMs) return null;
  return JSON.parse(UTF8ToString(_hr_web_truck()));
};
