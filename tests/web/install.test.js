// The page served over http: its manifest makes it installable, and its service worker keeps it,
// so that it opens again with the network gone.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const http = require("http");
const path = require("path");
const { launch, openPage, startEditor, type, waitForScreen, shows, notesLeft, kPage,
        kFirefox } = require("./browser");

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".webmanifest": "application/manifest+json",
                 ".png": "image/png", ".svg": "image/svg+xml" };

// A plain static server of the files `make web` writes beside the page, counting what it serves.
async function serveBuild(t) {
  const folder = path.dirname(kPage);
  const served = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname).slice(1);
    const file = path.join(folder, name);
    if (!/^lurutin[\w.-]*$/.test(name) || !kTypes[path.extname(name)] || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    served.push(name);
    // Nothing for the browser's own cache: what opens offline comes from the service worker.
    response.writeHead(200, { "Content-Type": kTypes[path.extname(name)], "Cache-Control": "no-store" });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const stop = () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); });
  t.after(() => server.listening && stop());
  return { url: "http://127.0.0.1:" + server.address().port + "/lurutin.html", served, stop };
}

test("served over http the page is installable, and after one visit it opens with the network gone", async (t) => {
  if (kFirefox) {
    return t.skip("the manifest's errors and the offline network are asked of the DevTools protocol, which WebDriver BiDi lacks");
  }
  const { url, served, stop } = await serveBuild(t);
  // Not a context of the shared browser: Chromium offers no install from its contexts, which are
  // incognito.
  const browser = await launch();
  t.after(() => browser.close());
  const page = await openPage(browser, "", url);
  const session = await page.createCDPSession();
  const { errors, data } = await session.send("Page.getAppManifest");
  assert.deepStrictEqual(errors, [], "the manifest's errors");
  const manifest = JSON.parse(data);
  assert.strictEqual(manifest.name, "Lurutin");
  assert.strictEqual(manifest.display, "standalone");
  // Every icon the manifest names is there, as the image it says it is.
  for (const icon of manifest.icons) {
    const type = await page.evaluate(async (src) => {
      const response = await fetch(src);
      const image = new Image();
      image.src = URL.createObjectURL(await response.blob());
      await image.decode();
      return response.headers.get("Content-Type");
    }, icon.src);
    assert.strictEqual(type, icon.type, icon.src);
  }
  // Kept: the service worker has stored the page and what it names.
  const kept = await page.evaluate(async () => {
    await Promise.race([navigator.serviceWorker.ready, new Promise((resolve, reject) =>
        setTimeout(() => reject(new Error("no service worker became ready")), 20000))]);
    const store = await caches.open("lurutin");
    return (await store.keys()).map((request) => new URL(request.url).pathname).sort();
  });
  assert.deepStrictEqual(kept, ["/lurutin-256.png", "/lurutin.html", "/lurutin.svg", "/lurutin.webmanifest"]);
  const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
  assert.deepStrictEqual(installabilityErrors, [], "why the browser would not offer to install it");
  await page.close();

  // Offline: the server gone and the browser told there is no network.
  await stop();
  const servedBefore = served.length;
  const offline = await browser.newPage();
  await offline.setOfflineMode(true);
  offline.lurutinErrors = [];
  offline.on("pageerror", (error) => offline.lurutinErrors.push(String(error)));
  await offline.goto(url);
  await offline.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  await startEditor(offline);
  await type(offline, "cd");
  await waitForScreen(offline, shows(notesLeft(597)), "two notes offline");
  assert.deepStrictEqual(offline.lurutinErrors, []);
  assert.strictEqual(served.length, servedBefore);
});
