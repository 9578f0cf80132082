// The page's service worker: keeps the game's files, so that after one visit the game starts with no
// network. The build writes this file's VERSION (a hash of the files' hashes) and FILES (each file's
// SHA-256), so a new build is a new worker: the browser installs it next to the running one, which it
// replaces only once the page has loaded all its files (see pre.js) and so never mixes two builds' files.
// The player's progress is in IndexedDB, which no worker touches.
"use strict";

const VERSION = "@HR_VERSION@";
const FILES = @HR_FILES@;
const CACHE = "haulroad-" + VERSION;
const PREFIX = "haulroad-";

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// Every file from the network (not the browser's HTTP cache, which may hold an older build's), each
// checked against its hash: a server caught half way through an update installs nothing, and the worker
// before keeps serving its own complete set.
async function fetchAll() {
  const cache = await caches.open(CACHE);
  await Promise.all(Object.entries(FILES).map(async ([name, sha256]) => {
    const response = await fetch(new Request(name, { cache: "reload" }));
    if (!response.ok) throw new Error(name + ": HTTP " + response.status);
    const body = await response.clone().arrayBuffer();
    const got = hex(await crypto.subtle.digest("SHA-256", body));
    if (got !== sha256) throw new Error(name + " is not the file of this build (" + got + ")");
    await cache.put(name, response);
  }));
}

self.addEventListener("install", (event) => {
  event.waitUntil(fetchAll().catch(async (err) => {
    await caches.delete(CACHE);
    throw err;
  }));
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

// The worker in charge drops every other build's files and serves the open pages at once.
self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The page itself (whatever its query: ?level=1&autopilot is the same page) and the files it loads come
// from the cache; anything else goes to the network as if there were no worker.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (request.mode === "navigate" && (name === "" || name === "index.html")) name = "index.html";
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(name);
    return kept || fetch(request);
  })());
});
