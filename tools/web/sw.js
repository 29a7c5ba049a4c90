// Seaward's service worker: keeps one build of the game for offline play. The build writes its
// own version into VERSION (a hash of the files below), so a new build is a new worker with a
// new cache. The page asks for a check at every start and whenever it is shown again; a new
// worker installs its files in the background and waits (it does not take over a page that is
// running or still loading) until no page of the old build is open, or until the player accepts
// the update on the home screen ("take-over"); then it serves only its own files and drops the
// old cache: a page is always its own build's html, js, wasm and data, never a mix.
const VERSION = '@VERSION@';
const CACHE = `seaward-${VERSION}`;
const FILES = ['./', 'index.html', 'seaward.js', 'seaward.wasm', 'seaward.data',
  'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then(
      (cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'reload'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names
          .filter((n) => n.startsWith('seaward-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The player tapped "A new version is ready" on the home screen: the page reloads as soon as
// this worker serves it.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// The build's files from its cache (the page's address may carry ?lang=...); anything else, or
// a file the cache lacks, from the network. The daily board's answers are never kept or served
// from here, wherever the board is: the browser asks the board itself every time.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  if (/\/v1\/(daily|health)(\/|$)/.test(url.pathname)) return;
  event.respondWith(caches.open(CACHE)
      .then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((hit) => hit || fetch(request)));
});
