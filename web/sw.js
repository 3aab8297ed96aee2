// The page's service worker: keeps the page's files, so it reloads offline
// and installs as an app. The cache is named after this build of the page
// (the build writes the name in); a new page is cached whole before it
// takes over, and the old cache goes once it has.
'use strict';

const kCache = 'glimmora-@PAGE_VERSION@';
const kFiles = ['index.html', 'index.js', 'index.wasm', 'manifest.webmanifest',
                'icon-192.png', 'icon-512.png'];

// The files come from the server, past the browser's HTTP cache: a server
// that sends no Cache-Control (python3 -m http.server, many static hosts)
// lets the browser reuse files it fetched before, and a new worker would
// then keep the old build's files under the new build's name, for good.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
                      .then((cache) => cache.addAll(
                                kFiles.map((file) => new Request(file, {cache: 'reload'}))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((name) => name !== kCache)
                                                       .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

// The page's own files from the cache (its address's query aside; the
// folder's address is the page), anything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  event.respondWith(caches.open(kCache).then(async (cache) => {
    const cached = await cache.match(request, {ignoreSearch: true}) ||
        (request.mode === 'navigate' && new URL(request.url).pathname.endsWith('/') &&
         await cache.match('index.html'));
    return cached || fetch(request);
  }));
});
