// Keeps the page working without a network and makes each version arrive whole: one cache per
// version holds exactly the page's own files, fetched past the browser's HTTP cache when the
// worker installs; every request for them is answered from that cache, so a tab never mixes an
// old file with a new one. A new version waits, stored whole, until the page takes it.
'use strict';

const kVersion = '@VELKARO_VERSION@';  // the build's hash of the page's files
const kCachePrefix = 'velkaro2-';
const kCache = kCachePrefix + kVersion;
const kFiles = ['./', 'style.css', 'app.js', 'velkaro.js', 'velkaro.wasm', 'manifest.webmanifest',
                'icon.svg', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/maskable-512.png',
                'icons/apple-touch-icon.png'];
// How long a file missing from the cache may keep the page waiting on a silent network.
const kNetworkPatience = 4000;

// Each of the page's addresses (index.html is the folder's own page) to its file in the list.
const kOwnFiles = new Map(kFiles.map((file) => [new URL(file, self.location).href, file]));
kOwnFiles.set(new URL('index.html', self.location).href, './');

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    try {
      await cache.addAll(kFiles.map((file) => new Request(file, {cache: 'reload'})));
    } catch (error) {
      await caches.delete(kCache);  // never half a version: the next visit tries again
      throw error;
    }
  })());
});

// The page says when to take the waiting version (the user chose to reload).
self.addEventListener('message', (event) => {
  if (event.data === 'take-new-version') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kCachePrefix) && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The list's file for a request, or undefined for anything else, which the worker leaves to the
// browser as if it were not there (and never stores). A query string makes another request,
// except on opening the page itself.
function ownFile(request) {
  if (request.method !== 'GET') return undefined;
  const url = new URL(request.url);
  url.hash = '';
  if (request.mode === 'navigate') url.search = '';
  return url.search === '' ? kOwnFiles.get(url.href) : undefined;
}

async function networkWithin(request, milliseconds) {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), milliseconds);
  try {
    return await fetch(request, {signal: abort.signal});
  } finally {
    clearTimeout(timer);
  }
}

self.addEventListener('fetch', (event) => {
  const file = ownFile(event.request);
  if (file === undefined) return;
  event.respondWith((async () => {
    const stored = await caches.match(file, {cacheName: kCache});
    if (stored) return stored;
    try {
      return await networkWithin(event.request, kNetworkPatience);
    } catch (error) {
      return Response.error();
    }
  })());
});
