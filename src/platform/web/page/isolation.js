// Read by coi-serviceworker.min.js, loaded next: its service worker, which
// isolates the page by reloading it, only in a browser that cannot suspend
// the program's waits on promises (WebAssembly.Suspending) and so needs the
// memory shared with an isolated page. A file of its own, as the page's
// Content-Security-Policy runs no inline script.
window.coi = { shouldRegister: () => typeof WebAssembly.Suspending !== 'function' };
