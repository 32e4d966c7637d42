// The page's service worker: keeps every file of the page, so that after one visit the game
// starts without the network. Each version of the page has a cache of its own, named by the
// files' contents; a new version is taken whole and checked against its list before it replaces
// the old one, so the page is never served a mix of two versions.
const kVersion = '@ZZ_VERSION@';
const kCache = 'zigzaggo-' + kVersion;
// Every file of the page with the SHA-256 of its bytes; "./" is the page itself as a folder's
// address gives it.
const kFiles = [
@ZZ_FILES@
];

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function take(cache, file) {
  // Asked again of the server (a copy the browser holds counts only if the server says it is
  // still the same), and kept only when it is the very file of this version.
  const response = await fetch(file.url, { cache: 'no-cache' });
  if (!response.ok) throw new Error(`${file.url}: ${response.status}`);
  const bytes = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== file.sha256) {
    throw new Error(`${file.url} is not the file of version ${kVersion}`);
  }
  await cache.put(file.url, new Response(bytes, { status: 200, headers: response.headers }));
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    try {
      for (const file of kFiles) await take(cache, file);
    } catch (e) {
      // An incomplete copy is no copy: the old version stays until this one can be had whole.
      await caches.delete(kCache);
      throw e;
    }
    // The page loads every file before it registers this worker, so a running game needs
    // nothing more from the old version: the new one takes over at once.
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('zigzaggo-') && name !== kCache) await caches.delete(name);
    }
  })());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const kept = await cache.match(event.request, { ignoreSearch: true });
    return kept || fetch(event.request);
  })());
});
