// The offline copy of the page: every file of one build, checked against
// the build's own list of hashes before any of it is kept, so the cache is
// one whole build. A page is served by one worker, from that worker's build
// only; a new build's worker takes over once no page of the old one is
// open, and then drops the old build's cache whole.
// The two lines below are written by web/app/install_app.py.
const VERSION = '@VERSION@';
const FILES = '@FILES@';

const CACHE = 'lovrelle-' + VERSION;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

async function keepBuild() {
    const fetched = await Promise.all(FILES.map(async ([name, sha256]) => {
        const response = await fetch(new Request(name, {cache: 'no-store'}));
        if (!response.ok) throw new Error(name + ': ' + response.status);
        const body = await response.clone().arrayBuffer();
        if (hex(await crypto.subtle.digest('SHA-256', body)) !== sha256)
            throw new Error(name + ' is not this build\'s (the server holds another build)');
        return [name, response];
    }));
    const cache = await caches.open(CACHE);
    try {
        await Promise.all(fetched.map(([name, response]) => cache.put(name, response)));
    } catch (e) {
        await caches.delete(CACHE);  // never half a build
        throw e;
    }
}

self.addEventListener('install', (event) => event.waitUntil(keepBuild()));

self.addEventListener('activate', (event) => event.waitUntil((async () => {
    for (const name of await caches.keys())
        if (name.startsWith('lovrelle-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
})()));

self.addEventListener('fetch', (event) => {
    const url = new URL(event.request.url);
    if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
    const scope = new URL(self.registration.scope);
    if (!url.pathname.startsWith(scope.pathname)) return;
    let name = url.pathname.slice(scope.pathname.length);
    if (name === '' || name.endsWith('/')) name += 'index.html';
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        return (await cache.match(name)) || fetch(event.request);
    })());
});
