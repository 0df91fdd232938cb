// Caches the whole game on the first visit, so it starts offline afterwards. The cache is named after
// a hash of the files it holds: a new build installs a new cache and removes the old one.
const CACHE = 'wordpuzzle-@CACHE_VERSION@';
const FILES = @CACHED_FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'reload'}))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(
        names.filter((n) => n.startsWith('wordpuzzle-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// Cache first: the cached files are one consistent build. A page address with parameters (a replay)
// is still the cached page. Anything not cached goes to the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const isPage = request.mode === 'navigate';
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(isPage ? './' : request, {ignoreSearch: isPage}).then((hit) => hit || fetch(request))));
});
