'use strict';

// The page's service worker: it keeps one whole version of the page's files,
// so that after one visit the game starts without a network. The build
// writes the list of files and a version drawn from their contents
// (hosts/web/page_worker.cmake). A new version is fetched whole into a cache
// of its own beside the old one; it takes over when the page says it may (no
// game running) or at the next visit, and the old cache goes with it, so a
// page never mixes the files of two versions.
const kVersion = '@KAZOOT_PAGE_VERSION@';
const kFiles = [
@KAZOOT_PAGE_FILES@];
const kCache = 'kazoot-' + kVersion;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // Straight from the server, never a stale copy from the browser's own cache.
    await cache.addAll(kFiles.map((file) => new Request(file, {cache: 'reload'})));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== kCache && name.startsWith('kazoot-')) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page asks a waiting version to take over when no game would be lost.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// The page's files from this version's cache (the folder's own address is
// its index.html); anything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const folder = url.pathname === new URL(self.registration.scope).pathname;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const kept = await cache.match(folder ? 'index.html' : request, {ignoreSearch: true});
    return kept || fetch(request);
  })());
});
