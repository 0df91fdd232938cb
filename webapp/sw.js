// Caches the game so that it starts offline after the first visit. The cache is named after the
// files it holds: a new build installs a new cache and removes the old one.
// A first visit downloads each file once: the install caches nothing while the page is loading its
// own copies; after the first frame the page asks for the rest ('fill'), fetched through the
// browser's cache, and whatever the game fetches meanwhile is kept as it passes.
const CACHE = 'wordpuzzle-@CACHE_VERSION@';
const FILES = @CACHED_FILES@;
// Files whose names carry their content's hash: the same name in an older cache is the same file.
const HASHED = /\.[0-9a-f]{10}\.[a-z0-9]+$/;

const urlOf = (f) => new URL(f, self.location).href;
const WANTED = new Set(FILES.map(urlOf));

// One network fetch per file at a time. Its body streams into the cache; a page's own request gets
// a copy alongside it (both copies are read as they arrive, so neither piles up in memory), and a page
// asking for a file that the fill is fetching waits for it and reads it from the cache.
const inflight = new Map();  // url -> the cache.put under way
const fromCache = async (url) => (await (await caches.open(CACHE)).match(url)) || fetch(url);
function fetchOnce(url, forPage) {
  const pending = inflight.get(url);
  if (pending) return forPage ? pending.then(() => fromCache(url)) : pending;
  const response = fetch(url);
  const stored = response
    .then(async (r) => {
      if (r.ok) await (await caches.open(CACHE)).put(url, forPage ? r.clone() : r);
    })
    .finally(() => inflight.delete(url));
  inflight.set(url, stored.catch(() => {}));
  return forPage ? response : stored;
}

// The address the page was opened at, when it is this folder's page (perhaps with parameters): the
// browser's cache holds the page under that address, so the page is not downloaded a second time.
function pageAddress(href) {
  try {
    const url = new URL(href);
    const here = new URL('./', self.location);
    return url.origin === here.origin && url.pathname === here.pathname ? url.href : null;
  } catch (e) {
    return null;
  }
}

// Puts every file that the cache lacks into it: from an older cache when the name says it is the
// same file, else fetched (the browser's own cache answers for what the page already has).
async function fill(page) {
  const cache = await caches.open(CACHE);
  const older = (await caches.keys()).filter((n) => n.startsWith('wordpuzzle-') && n !== CACHE);
  // A few files at a time: each one in flight holds some of its body in memory.
  const queue = FILES.slice();
  const one = async (f) => {
    if (await cache.match(f)) return;
    if (HASHED.test(f)) {
      for (const name of older) {
        const hit = await (await caches.open(name)).match(f);
        if (hit) return cache.put(f, hit);
      }
    }
    if (f === './' && page) {
      const response = await fetch(page);
      if (response.ok) await cache.put(f, response);
      return;
    }
    await fetchOnce(urlOf(f), false);
  };
  await Promise.all([1, 2, 3, 4].map(async () => {
    while (queue.length) await one(queue.shift());
  }));
}

self.addEventListener('install', (event) => {
  // An update (an older cache is there, and the page runs from it) is fetched now; a first install
  // waits for the page's first frame.
  event.waitUntil(
    caches.keys()
      .then((names) => (names.some((n) => n.startsWith('wordpuzzle-') && n !== CACHE) ? fill() : null))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(
        names.filter((n) => n.startsWith('wordpuzzle-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  const d = event.data;
  const page = d && typeof d === 'object' && typeof d.fill === 'string' ? pageAddress(d.fill) : null;
  if (d === 'fill' || page) event.waitUntil(fill(page).catch((e) => console.warn('service worker: fill:', e)));
});

// Cache first: the cached files are one consistent build. A page address with parameters (a replay)
// is still the cached page. A file of the game not cached yet is kept as it passes.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const isPage = request.mode === 'navigate';
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(isPage ? './' : request, {ignoreSearch: isPage}).then((hit) => {
        if (hit) return hit;
        const url = request.url.split('#')[0];
        return !isPage && WANTED.has(url) ? fetchOnce(url, true) : fetch(request);
      })));
});
