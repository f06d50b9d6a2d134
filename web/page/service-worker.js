// Keeps the page working without a network: every file of the page is stored when the worker
// installs, and each request goes to the network first (so a new version shows at once) and to
// the stored copy when the network or the server is not there.
'use strict';

const kCache = 'velkaro2-page';
const kFiles = ['./', 'index.html', 'style.css', 'app.js', 'velkaro.js', 'velkaro.wasm',
                'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    try {
      const response = await fetch(event.request);
      if (response.ok && new URL(event.request.url).origin === self.location.origin) {
        await cache.put(event.request, response.clone());
      }
      return response;
    } catch (error) {
      const stored = await cache.match(event.request, {ignoreSearch: true});
      if (stored) return stored;
      throw error;
    }
  })());
});
