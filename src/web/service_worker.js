// Keeps the page for offline use: what it needs is stored at the first visit, and every visit
// after that is answered from the store at once while the store is refreshed from the network.
"use strict";
const kStore = "lurutin";
const kFiles = ["lurutin.html", "lurutin.webmanifest", "lurutin-256.png", "lurutin.svg"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kStore).then((store) => store.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(kStore).then(async (store) => {
    // The page comes under its own name or as its folder's index; a link's song is in the fragment.
    const kept = (await store.match(request, { ignoreSearch: true })) ||
        (request.mode === "navigate" ? await store.match("lurutin.html") : undefined);
    const fresh = fetch(request).then((response) => {
      if (response.ok && kFiles.some((name) => new URL(name, location.href).href === response.url)) {
        store.put(response.url, response.clone());
      }
      return response;
    });
    if (!kept) return fresh;
    event.waitUntil(fresh.catch(() => {}));
    return kept;
  }));
});
