// What outlives the page: a shared link, the rescue of an unsaved song when the tab closes, and
// the program's end, which keeps the last screen until a key starts it again.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { freshContext, closeSharedBrowser, openPage, readScreen, waitForScreen, screenText, shows, press, type, notesLeft, startEditor, inksOfRow } = require("./browser");
test.after(closeSharedBrowser);

// Closes the tab as its user does, its pagehide included, and waits until it is gone: while it is
// open it holds its rescue as its own, and a page opened then leaves the rescue be.
async function closeTab(page) {
  const gone = new Promise((resolve) => page.once("close", resolve));
  await page.close({ runBeforeUnload: true });
  await gone;
}

test("a shared link holds the song and opens the editor with it", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await startEditor(page);
  await type(page, "cd+e");
  await waitForScreen(page, (s) => s.rows[0].trimEnd() === "T125 C4   D4   >    E4", "the song");
  await page.click("#share");
  const link = await page.$eval("#link", (input) => input.value);
  assert.match(link, /^file:\/\/.*lurutin\.html#laulu=T125%20C4%20/);
  // Opened elsewhere, with no storage of its own, the link brings the song.
  const context = await browser.createBrowserContext();
  const other = await context.newPage();
  await other.goto(link);
  await other.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  const opened = await waitForScreen(other, (s) => s.rows[0].trimEnd() === "T125 C4   D4   >    E4" &&
                                                   shows("4. Lopeta")(s), "the editor with the linked song");
  assert.deepStrictEqual(inksOfRow(opened, 0), [0x00aa00], "the song is drawn in the editor's green");
  await type(other, "f");
  await waitForScreen(other, (s) => s.rows[0].trimEnd() === "T125 C4   D4   >    E4   F4" &&
                                   shows(notesLeft(594))(s), "a note more");
  // The address follows the song as it grows.
  await other.waitForFunction(() => location.hash === "#laulu=T125%20C4%20%20%20D4%20%20%20%3E%20%20%20%20E4%20%20%20F4%20%20%20",
                              { timeout: 20000 });
  await context.close();
});

test("an unsaved song is kept when the tab closes and is in storage as pelastus.mus next time", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  let page = await openPage(browser);
  await startEditor(page);
  await type(page, "gab");
  await waitForScreen(page, shows(notesLeft(596)), "three notes");
  await closeTab(page);
  page = await openPage(browser);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  assert.strictEqual(await page.$eval("#message", (m) => m.textContent),
                     "Tallentamaton kappale on tallessa nimell\u00e4 pelastus.mus.");
  const kept = await page.evaluate(() => Array.from(FS.readFile("/songs/pelastus.mus")));
  assert.strictEqual(Buffer.from(kept).toString("latin1"), "T125 G4   A4   B4   \r\n");
  // Kept once: the next visit has nothing more to restore.
  await closeTab(page);
  page = await openPage(browser);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  assert.strictEqual(await page.$eval("#message", (m) => m.textContent), "");
  assert.strictEqual(await page.evaluate(() => FS.readdir("/songs").filter((n) => n.startsWith("pelast")).length), 1);
});

test("the program's end keeps the last screen; a key or the button starts it again", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  const cases = [
    ["4 in the menu, then a key", async () => { await type(page, "4"); }, "4. Lopeta",
     async () => { await type(page, "x"); }],
    ["Esc in the menu, then the button", async () => { await press(page, "Escape"); }, "4. Lopeta",
     async () => { await page.click("#restart"); }],
    ["4 in the editor, then a key", async () => {
      await type(page, "1");
      await waitForScreen(page, shows(notesLeft(599)), "the editor");
      await type(page, "4");
    }, "2. Tallenna", async () => { await press(page, "Enter", "\r"); }],
  ];
  for (const [name, end, lastText, restart] of cases) {
    await waitForScreen(page, shows("*** LURUTIN ***"), name + ": the menu");
    await end();
    await page.waitForFunction(() => Module.lurutinEnded, { timeout: 20000 });
    assert.ok(await page.$eval("#restart", (b) => !b.hidden), name);
    const last = await readScreen(page);
    assert.ok(shows(lastText)(last), name + ": " + screenText(last));
    await restart();
    await page.waitForFunction(() => !Module.lurutinEnded, { timeout: 20000 });
    assert.ok(await page.$eval("#restart", (b) => b.hidden), name);
  }
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu after the last restart");
  assert.deepStrictEqual(page.lurutinErrors, []);
});

test("an error that ends the program keeps the song as pelastus.mus in storage", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await startEditor(page);
  await type(page, "ce");
  await waitForScreen(page, shows(notesLeft(597)), "two notes");
  // A name that is no file, then no name at all: error 64, raised and caught through the trap.
  await type(page, "3");
  await waitForScreen(page, shows("Anna tiedoston nimi:"), "the open prompt");
  await type(page, "eiole\r");
  await waitForScreen(page, shows("3) .txt"), "the kinds");
  await type(page, "1");
  await waitForScreen(page, shows("Tiedoston nimi ei kelpaa, anna uusi nimi:"), "the new name prompt");
  await type(page, "\r");
  await waitForScreen(page, shows("VIRHE numero 64! Ohjelma lopetetaan"), "the error");
  await type(page, "x");
  await page.waitForFunction(() => Module.lurutinEnded, { timeout: 20000 });
  assert.strictEqual(await page.$eval("#message", (m) => m.textContent),
                     "Tallentamaton kappale on tallessa nimell\u00e4 pelastus.mus.");
  const kept = await page.evaluate(() => Array.from(FS.readFile("/songs/pelastus.mus")));
  assert.strictEqual(Buffer.from(kept).toString("latin1"), "T125 C4   E4   \r\n");
  assert.deepStrictEqual(page.lurutinErrors, []);
});
