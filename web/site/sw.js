// Keeps the page's files so that the page opens without a network once it has been loaded:
// the network first, the kept copy when the network fails.
const cacheName = "numbrel-sheet";

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(request.url.split("#")[0], response.clone());
      return response;
    } catch (error) {
      const kept = await cache.match(request.url.split("#")[0], { ignoreSearch: false });
      if (kept !== undefined) return kept;
      throw error;
    }
  })());
});
