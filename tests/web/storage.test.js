// The songs the page keeps, with more than one tab, with storage that fills, refuses or is not
// there, with files from the user's disk, and in the list beside the screen. The page is served
// over HTTP, so that the tests know its origin and can open a second, empty page of it.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { launch, freshContext, closeSharedBrowser, openPage, waitForScreen, screenText, shows, type, notesLeft,
        startEditor, kPage, kFirefox } = require("./browser");
test.after(closeSharedBrowser);

// The page, and an empty page of the same origin, from a server of the test's own.
async function serve(t) {
  const server = http.createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/html" });
    if (request.url === "/lurutin.html") fs.createReadStream(kPage).pipe(response);
    else response.end("<!doctype html>");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  t.after(() => server.close());
  const origin = "http://127.0.0.1:" + server.address().port;
  return { origin, page: origin + "/lurutin.html", blank: origin + "/tyhja.html" };
}

// Every song of the browser's database, name to bytes as text of code points 0-255.
async function databaseSongs(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const opened = indexedDB.open("lurutin");
    opened.onerror = () => reject(opened.error);
    opened.onsuccess = () => {
      const songs = opened.result.transaction("laulut").objectStore("laulut");
      const keys = songs.getAllKeys();
      const values = songs.getAll();
      values.onsuccess = () => {
        const all = {};
        keys.result.forEach((name, i) => { all[name] = String.fromCharCode(...values.result[i].bytes); });
        opened.result.close();
        resolve(all);
      };
    };
  }));
}

// The editor's "2" with a name and the kind .mus; the caller waits for what follows.
async function save(page, name) {
  await type(page, "2");
  await waitForScreen(page, shows("Anna tiedoston nimi:"), "the name prompt");
  await type(page, name + "\r");
  await waitForScreen(page, shows("3) .txt"), "the kinds");
  await type(page, "1");
}

const confirmed = (name) => shows("Kappale tallennettu tiedostoon " + name);
const songOf = (page) => page.evaluate(() => String.fromCharCode(...(Module.lurutinHandedOut("song") || [])));
const message = (page) => page.$eval("#message", (m) => m.textContent);
const listed = (page) => page.$$eval("#song-list li", (items) => items.map((item) => item.dataset.name));

// Closes a tab as its user does and waits until it is gone, its hold on its rescue key too.
async function closeTab(page, blank) {
  const lock = await page.evaluate(() => Module.lurutinStore.tabLock);
  await page.close({ runBeforeUnload: true });
  await blank.waitForFunction(async (name) => !(await navigator.locks.query()).held.some((held) => held.name === name),
                              { polling: 50, timeout: 20000 }, lock);
}

// Runs `action`, which reloads the page, and waits for the new page's first frame. Not
// waitForNavigation: over WebDriver BiDi that also ends at the page's own replaceState of the
// address, before the reload has begun.
async function reloadBy(page, action) {
  await page.evaluate(() => { window.lurutinReloading = true; });
  await action();
  await page.waitForFunction(() => !window.lurutinReloading && window.Module && Module.lurutinFrames > 0,
                             { timeout: 60000 });
}

// What the page downloads when `selector` is clicked: [name, bytes as text].
async function downloadOf(page, selector) {
  return page.evaluate(async (wanted) => {
    const seen = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () { seen.push([this.download, this.href]); };
    document.querySelector(wanted).click();
    for (let i = 0; i < 200 && seen.length === 0; ++i) await new Promise((resolve) => setTimeout(resolve, 10));
    HTMLAnchorElement.prototype.click = click;
    if (seen.length === 0) return null;
    const bytes = new Uint8Array(await (await fetch(seen[0][1])).arrayBuffer());
    return [seen[0][0], String.fromCharCode(...bytes)];
  }, selector);
}

test("two tabs saving keep both songs, each finds the other's, and a later save of a name wins whole", async (t) => {
  const site = await serve(t);
  const browser = await freshContext();
  t.after(() => browser.close());
  const a = await openPage(browser, "", site.page);
  const b = await openPage(browser, "", site.page);
  await startEditor(a);
  await startEditor(b);
  await type(b, "cd");
  await waitForScreen(b, shows(notesLeft(597)), "two notes in B");
  await save(b, "bsong");
  await waitForScreen(b, confirmed("bsong.mus"), "B's confirmation");
  await type(a, "e");
  await waitForScreen(a, shows(notesLeft(598)), "a note in A");
  await save(a, "asong");
  await waitForScreen(a, confirmed("asong.mus"), "A's confirmation");
  assert.deepStrictEqual(await databaseSongs(a), { "asong.mus": "T125 E4   \r\n", "bsong.mus": "T125 C4   D4   \r\n" });
  // A's list and its own open find the song B saved after A had started.
  await a.waitForFunction(() => document.querySelectorAll("#song-list li").length === 2, { timeout: 20000 });
  assert.deepStrictEqual(await listed(a), ["asong.mus", "bsong.mus"]);
  await type(a, "3");
  await waitForScreen(a, shows("Anna tiedoston nimi:"), "A's open prompt");
  await type(a, "bsong\r");
  await waitForScreen(a, shows("3) .txt"), "the kinds");
  await type(a, "1");
  await waitForScreen(a, shows("Tiedosto bsong.mus avattu"), "B's song opened in A");
  assert.strictEqual(await songOf(a), "T125 C4   D4   ");
  // B saves over A's name: the record is B's song, all of it.
  await save(b, "asong");
  await waitForScreen(b, confirmed("asong.mus"), "B's save over A's");
  assert.deepStrictEqual(await databaseSongs(b), { "asong.mus": "T125 C4   D4   \r\n", "bsong.mus": "T125 C4   D4   \r\n" });
  assert.deepStrictEqual([...a.lurutinErrors, ...b.lurutinErrors], []);
});

test("every tab closed unsaved comes back as a song of its own; a link left untouched is not unsaved", async (t) => {
  const site = await serve(t);
  const browser = await freshContext();
  t.after(() => browser.close());
  const blank = await browser.newPage();
  await blank.goto(site.blank);
  const first = await openPage(browser, "", site.page);
  const second = await openPage(browser, "", site.page);
  const linked = await openPage(browser, "#laulu=T125%20F4%20%20%20", site.page);
  await startEditor(first);
  await type(first, "gab");
  await waitForScreen(first, shows(notesLeft(596)), "three notes");
  await startEditor(second);
  await type(second, "cde");
  await waitForScreen(second, shows(notesLeft(596)), "three notes");
  await waitForScreen(linked, (s) => s.rows[0].trimEnd() === "T125 F4" && shows("4. Lopeta")(s), "the linked song");
  await closeTab(first, blank);
  await closeTab(second, blank);
  await closeTab(linked, blank);

  let page = await openPage(browser, "", site.page);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  assert.strictEqual(await message(page),
                     "Tallentamattomat kappaleet ovat tallessa nimill\u00e4 pelastus.mus, pelast01.mus.");
  assert.deepStrictEqual(await databaseSongs(page),
                         { "pelastus.mus": "T125 G4   A4   B4   \r\n", "pelast01.mus": "T125 C4   D4   E4   \r\n" });
  assert.deepStrictEqual(await listed(page), ["pelast01.mus", "pelastus.mus"]);
  // Each came back once: the next visit has none waiting.
  await closeTab(page, blank);
  page = await openPage(browser, "", site.page);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  assert.strictEqual(await message(page), "");
  assert.strictEqual(Object.keys(await databaseSongs(page)).length, 2);
  assert.deepStrictEqual(page.lurutinErrors, []);
});

// The database failing a save in each way it can: the error trap shows the number a disk would
// give, nothing is confirmed or stored, and the song is kept as for any unplanned end: stored
// when the database takes the rescue, else offered for download.
const kRefusals = [
  { what: "quota reached", error: 61, rescued: null,
    chromiumOnly: "the quota is lowered through the DevTools protocol, which WebDriver BiDi lacks",
    async prepare(page, site) {
      const session = await page.createCDPSession();
      await session.send("Storage.overrideQuotaForOrigin", { origin: site.origin, quotaSize: 256 * 1024 });
      // Filled in ever smaller pieces, until not one byte more fits.
      const full = await page.evaluate(() => new Promise((resolve) => {
        const opened = indexedDB.open("taytto", 1);
        opened.onupgradeneeded = () => opened.result.createObjectStore("t");
        opened.onsuccess = () => {
          let n = 0;
          let size = 65536;
          const next = () => {
            if (n > 5000) { resolve("never full"); return; }
            const transaction = opened.result.transaction("t", "readwrite");
            transaction.objectStore("t").put(crypto.getRandomValues(new Uint8Array(size)), n++);
            transaction.oncomplete = next;
            transaction.onabort = () => {
              if (size === 1) resolve(transaction.error.name);
              else { size = Math.max(1, size >> 4); next(); }
            };
          };
          next();
        };
      }));
      assert.strictEqual(full, "QuotaExceededError");
    } },
  { what: "the database refusing the write", error: 70, rescued: "pelastus.mus",
    async prepare(page) {
      await page.evaluate(() => {
        IDBObjectStore.prototype.put = function () { throw new DOMException("refused", "UnknownError"); };
      });
    } },
  { what: "no answer", error: 71, rescued: null,
    async prepare(page) {
      // Transactions that never complete nor fail.
      await page.evaluate(() => {
        IDBDatabase.prototype.transaction = function () {
          return { objectStore: () => ({ put() {}, add() {}, get() { return {}; }, getAll() { return {}; }, getAllKeys() { return {}; } }) };
        };
      });
    } },
];

for (const refusal of kRefusals) {
  test("a save the database fails (" + refusal.what + ") is error " + refusal.error + ", unconfirmed, and the song is kept", async (t) => {
    if (kFirefox && refusal.chromiumOnly) return t.skip(refusal.chromiumOnly);
    const site = await serve(t);
    const browser = await freshContext();
    t.after(() => browser.close());
    const page = await openPage(browser, "", site.page);
    await startEditor(page);
    await type(page, "ga");
    await waitForScreen(page, shows(notesLeft(597)), "two notes");
    await refusal.prepare(page, site);
    await save(page, "kappale");
    const screen = await waitForScreen(page, (s) => shows("VIRHE numero")(s) || confirmed("kappale.mus")(s), "an answer to the save");
    assert.ok(shows("VIRHE numero " + refusal.error + "! Ohjelma lopetetaan")(screen), screenText(screen));
    // The program takes the key and ends: the save did not leave it waiting.
    await type(page, "x");
    await page.waitForFunction(() => Module.lurutinEnded, { timeout: 30000 });
    assert.strictEqual(await page.evaluate(() => FS.analyzePath("/songs/kappale.mus").exists), false);
    if (refusal.rescued) {
      assert.strictEqual(await message(page), "Tallentamaton kappale on tallessa nimell\u00e4 " + refusal.rescued + ".");
      assert.deepStrictEqual(Object.keys(await databaseSongs(page)), [refusal.rescued]);
    } else {
      assert.strictEqual(await page.$eval("#store-offers", (o) => o.textContent),
                         "Tallentamatonta kappaletta ei voitu tallentaa. Lataa pelastus.mus");
      assert.deepStrictEqual(await downloadOf(page, "#store-offers button"), ["pelastus.mus", "T125 G4   A4   \r\n"]);
      assert.strictEqual(await page.$("#store-offers p"), null);
    }
    assert.deepStrictEqual(page.lurutinErrors, []);
  });
}

// Browsers that give no storage as the page starts: the program runs all the same, saving
// into memory for this visit, and says so before the first save.
const kNoStorage = [
  { what: "site data blocked in the profile", preferences: { profile: { default_content_setting_values: { cookies: 2 } } },
    chromiumOnly: "the profile setting is Chromium's Preferences file" },
  { what: "storage that throws", script: () => {
    for (const name of ["indexedDB", "localStorage", "sessionStorage"]) {
      Object.defineProperty(window, name, { get() { throw new DOMException("blocked", "SecurityError"); } });
    }
  } },
  { what: "no IndexedDB", script: () => { Object.defineProperty(window, "indexedDB", { value: undefined }); } },
];

for (const blocked of kNoStorage) {
  test("with " + blocked.what + " the program starts, saves into memory, opens and downloads, and the page says so", async (t) => {
    if (kFirefox && blocked.chromiumOnly) return t.skip(blocked.chromiumOnly);
    const site = await serve(t);
    // A setting of the profile needs a browser of its own.
    const browser = blocked.preferences ? await launch(blocked.preferences) : await freshContext();
    t.after(() => browser.close());
    const tab = await browser.newPage();
    const errors = [];
    tab.on("pageerror", (error) => errors.push(String(error)));
    if (blocked.script) await tab.evaluateOnNewDocument(blocked.script);
    await tab.goto(site.page);
    await tab.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
    assert.strictEqual(await tab.$eval("#store-notice", (n) => n.hidden ? "" : n.textContent),
                       "Selain ei anna tallennustilaa: tallennetut kappaleet s\u00e4ilyv\u00e4t vain t\u00e4m\u00e4n k\u00e4ynnin ajan.");
    await startEditor(tab);
    await type(tab, "f");
    await waitForScreen(tab, shows(notesLeft(598)), "a note");
    await save(tab, "muisti");
    await waitForScreen(tab, confirmed("muisti.mus"), "the confirmation");
    await type(tab, "3");
    await waitForScreen(tab, shows("Anna tiedoston nimi:"), "the open prompt");
    await type(tab, "muisti\r");
    await waitForScreen(tab, shows("3) .txt"), "the kinds");
    await type(tab, "1");
    await waitForScreen(tab, shows("Tiedosto muisti.mus avattu"), "the song opened");
    await tab.waitForFunction(() => document.querySelectorAll("#song-list li").length === 1, { timeout: 20000 });
    assert.deepStrictEqual(await downloadOf(tab, "#song-list [data-action=download]"), ["muisti.mus", "T125 F4   \r\n"]);
    assert.deepStrictEqual(await downloadOf(tab, "#save-mus"), ["laulu.mus", "T125 F4   \r\n"]);
    assert.deepStrictEqual(errors, []);
  });
}

test("a disk file named like a stored song with other bytes is stored beside it; the same bytes open the stored one", async (t) => {
  const site = await serve(t);
  const browser = await freshContext();
  t.after(() => browser.close());
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "lurutin-disk-"));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const page = await openPage(browser, "", site.page);
  // Each step opens a file from the disk: the name it is stored and opened under, and the note.
  const steps = [
    ["laulu.mus", "T125 C4   \r\n", "laulu.mus", ""],
    ["laulu.mus", "T125 D4   \r\n", "laulu1.mus",
     "Nimell\u00e4 laulu.mus oli jo toinen kappale: tiedosto on tallessa nimell\u00e4 laulu1.mus."],
    ["laulu.mus", "T125 C4   \r\n", "laulu.mus", ""],
    ["laulu.mus", "T125 E4   \r\n", "laulu2.mus",
     "Nimell\u00e4 laulu.mus oli jo toinen kappale: tiedosto on tallessa nimell\u00e4 laulu2.mus."],
    ["kahdeksa.mus", "T125 F4   \r\n", "kahdeksa.mus", ""],
    ["kahdeksa.mus", "T125 G4   \r\n", "kahdeks1.mus",
     "Nimell\u00e4 kahdeksa.mus oli jo toinen kappale: tiedosto on tallessa nimell\u00e4 kahdeks1.mus."],
  ];
  const expected = {};
  for (const [name, bytes, storedAs, note] of steps) {
    const step = name + " " + JSON.stringify(bytes);
    fs.mkdirSync(path.join(folder, storedAs), { recursive: true });
    const file = path.join(folder, storedAs, name);
    fs.writeFileSync(file, bytes, "latin1");
    const input = await page.$("#open");
    await reloadBy(page, () => input.uploadFile(file));
    await waitForScreen(page, shows("4. Lopeta"), "the editor: " + step);
    assert.strictEqual(await songOf(page), bytes.slice(0, -2), step);
    assert.strictEqual(await message(page), note, step);
    expected[storedAs] = bytes;
    assert.deepStrictEqual(await databaseSongs(page), expected, step);
  }
  assert.deepStrictEqual(page.lurutinErrors, []);
});

test("the list of songs opens, downloads and removes a song, with the mouse and with the keyboard; the menu has nothing to download", async (t) => {
  const site = await serve(t);
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser, "", site.page);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  assert.strictEqual(await page.$eval("#songs-empty", (p) => p.hidden), false);
  // Before the editor there is no song to download.
  for (const button of ["#save-mus", "#save-txt", "#save-bas", "#save-wav", "#save-midi"]) {
    const answer = await page.evaluate((wanted) => {
      document.getElementById("message").textContent = "";
      let clicked = 0;
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = () => { ++clicked; };
      document.querySelector(wanted).click();
      HTMLAnchorElement.prototype.click = click;
      return [clicked, document.getElementById("message").textContent];
    }, button);
    assert.deepStrictEqual(answer, [0, "Ei kappaletta ladattavaksi."], button);
  }
  await startEditor(page);
  for (const [notes, name] of [["c", "vanha"], ["d", "uusi"]]) {
    await type(page, notes);
    await save(page, name);
    await waitForScreen(page, confirmed(name + ".mus"), "the confirmation of " + name);
    // The key that ends the confirmation is the editor's next command: a rest.
    await type(page, "p");
  }
  await page.waitForFunction(() => document.querySelectorAll("#song-list li").length === 2, { timeout: 20000 });
  // Newest first, each with its kind and the time it was saved.
  assert.deepStrictEqual(await listed(page), ["uusi.mus", "vanha.mus"]);
  const details = await page.$$eval("#song-list .song-details", (items) => items.map((item) => item.textContent));
  for (const text of details) assert.match(text, /^\.mus, \d{1,2}\.\d{1,2}\.\d{4}/);
  assert.strictEqual(await page.$eval("#songs-empty", (p) => p.hidden), true);

  assert.deepStrictEqual(await downloadOf(page, "#song-list li[data-name='vanha.mus'] [data-action=download]"),
                         ["vanha.mus", "T125 C4   \r\n"]);

  // Asked once; a refusal keeps it.
  const answers = [false, true];
  const asked = [];
  page.on("dialog", (dialog) => { asked.push(dialog.message()); answers.shift() ? dialog.accept() : dialog.dismiss(); });
  for (let i = 0; i < 2; ++i) await page.click("#song-list li[data-name='vanha.mus'] [data-action=remove]");
  await page.waitForFunction(() => document.querySelectorAll("#song-list li").length === 1, { timeout: 20000 });
  assert.deepStrictEqual(asked, ["Poistetaanko vanha.mus?", "Poistetaanko vanha.mus?"]);
  assert.deepStrictEqual(Object.keys(await databaseSongs(page)), ["uusi.mus"]);
  assert.strictEqual(await page.evaluate(() => FS.analyzePath("/songs/vanha.mus").exists), false);

  // The keyboard reaches the list's buttons, and the keys typed there are not the program's.
  const before = await songOf(page);
  await page.focus("#song-list li[data-name='uusi.mus'] [data-action=open]");
  await page.keyboard.press("c");
  assert.strictEqual(await songOf(page), before);
  await reloadBy(page, () => page.keyboard.press("Enter"));
  await waitForScreen(page, shows("4. Lopeta"), "the editor with the song");
  assert.strictEqual(await songOf(page), "T125 C4   P4   D4   ");
  assert.deepStrictEqual(page.lurutinErrors, []);
});

test("songs the page's earlier versions kept as a copy of the folder become songs of their own, once", async (t) => {
  const site = await serve(t);
  const browser = await freshContext();
  t.after(() => browser.close());
  const blank = await browser.newPage();
  await blank.goto(site.blank);
  await blank.evaluate(() => new Promise((resolve, reject) => {
    const opened = indexedDB.open("/songs", 21);
    opened.onupgradeneeded = () => opened.result.createObjectStore("FILE_DATA").createIndex("timestamp", "timestamp");
    opened.onerror = () => reject(opened.error);
    opened.onsuccess = () => {
      const transaction = opened.result.transaction("FILE_DATA", "readwrite");
      const folder = transaction.objectStore("FILE_DATA");
      folder.put({ timestamp: new Date(2026, 0, 1), mode: 0o40755 }, "/songs");
      folder.put({ timestamp: new Date(2026, 0, 2), mode: 0o100644, contents: Uint8Array.from("T125 A4   \r\n", (c) => c.charCodeAt(0)) },
                 "/songs/vanha.mus");
      transaction.oncomplete = () => { opened.result.close(); resolve(); };
    };
  }));
  const page = await openPage(browser, "", site.page);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  assert.deepStrictEqual(await databaseSongs(page), { "vanha.mus": "T125 A4   \r\n" });
  assert.strictEqual(await page.evaluate(() => String.fromCharCode(...FS.readFile("/songs/vanha.mus"))), "T125 A4   \r\n");
  await page.waitForFunction(() => document.querySelectorAll("#song-list li").length === 1, { timeout: 20000 });
  assert.match(await page.$eval("#song-list .song-details", (d) => d.textContent), /^\.mus, 2\.1\.2026/);
  await page.waitForFunction(async () => !(await indexedDB.databases()).some((info) => info.name === "/songs"),
                             { polling: 50, timeout: 20000 });
  assert.deepStrictEqual(page.lurutinErrors, []);
});

test("a rescue no name is free for is offered for download, and waits for the next visit until downloaded", async (t) => {
  const site = await serve(t);
  const browser = await freshContext();
  t.after(() => browser.close());
  const blank = await browser.newPage();
  await blank.goto(site.blank);
  let page = await openPage(browser, "", site.page);
  // Every rescue name taken.
  await page.evaluate(() => new Promise((resolve, reject) => {
    const opened = indexedDB.open("lurutin");
    opened.onerror = () => reject(opened.error);
    opened.onsuccess = () => {
      const transaction = opened.result.transaction("laulut", "readwrite");
      for (let i = 0; i < 100; ++i) {
        const name = i === 0 ? "pelastus.mus" : "pelast" + String(i).padStart(2, "0") + ".mus";
        transaction.objectStore("laulut").put({ bytes: new Uint8Array([13, 10]), time: i, kind: ".mus", version: "t" + i }, name);
      }
      transaction.oncomplete = () => { opened.result.close(); resolve(); };
    };
  }));
  await startEditor(page);
  await type(page, "gab");
  await waitForScreen(page, shows(notesLeft(596)), "three notes");
  await closeTab(page, blank);
  const offered = "Tallentamatonta kappaletta ei voitu tallentaa. Lataa pelastus.mus";
  for (const download of [false, true]) {
    page = await openPage(browser, "", site.page);
    await page.waitForFunction((text) => document.getElementById("store-offers").textContent === text,
                               { timeout: 20000 }, offered);
    if (download) {
      assert.deepStrictEqual(await downloadOf(page, "#store-offers button"), ["pelastus.mus", "T125 G4   A4   B4   \r\n"]);
    }
    await closeTab(page, blank);
  }
  page = await openPage(browser, "", site.page);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  assert.strictEqual(await page.$eval("#store-offers", (o) => o.textContent), "");
  assert.strictEqual(Object.keys(await databaseSongs(page)).length, 100);
  assert.deepStrictEqual(page.lurutinErrors, []);
});
