// Songs in the browser's storage: the program's own save and open, across a reload; the page's
// downloads against the bytes the save and the terminal program's exports write.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { freshContext, closeSharedBrowser, openPage, waitForScreen, screenText, shows, press, type, notesLeft, startEditor, inksOfRow } = require("./browser");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { nativeExport } = require("./native");
test.after(closeSharedBrowser);

// A file of the page's storage, as bytes; null when there is none.
async function storedFile(page, name) {
  const bytes = await page.evaluate((file) => {
    try { return Array.from(FS.readFile("/songs/" + file)); } catch (error) { return null; }
  }, name);
  return bytes && Buffer.from(bytes);
}

// A song as the browser's database holds it, as bytes; null when there is none.
async function databaseSong(page, name) {
  const bytes = await page.evaluate((song) => new Promise((resolve, reject) => {
    const request = indexedDB.open("lurutin");
    request.onsuccess = () => {
      const get = request.result.transaction("laulut").objectStore("laulut").get(song);
      get.onsuccess = () => { resolve(get.result ? Array.from(get.result.bytes) : null); request.result.close(); };
      get.onerror = () => reject(get.error);
    };
    request.onerror = () => reject(request.error);
  }), name);
  return bytes && Buffer.from(bytes);
}

async function handedOut(page, kind) {
  const bytes = await page.evaluate((k) => { const b = Module.lurutinHandedOut(k); return b && Array.from(b); }, kind);
  return bytes && Buffer.from(bytes);
}

test("a song saved under a name with ä and ö is in storage after a reload and opens again", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  let page = await openPage(browser);
  await startEditor(page);
  await type(page, "+-");
  await waitForScreen(page, (s) => s.rows[0].trimEnd() === "T125 >    <", "two octave steps");
  await type(page, "2");
  await waitForScreen(page, shows("Anna tiedoston nimi:"), "the name prompt");
  // ä and ö as a layout types them: key events whose text is the letter.
  await type(page, "k\u00e4\u00f6\r");
  await waitForScreen(page, shows("3) .txt"), "the kinds");
  await type(page, "1");
  await waitForScreen(page, shows("Kappale tallennettu tiedostoon k\x84\x94.mus"), "the confirmation");
  const saved = await storedFile(page, "k\u00e4\u00f6.mus");
  assert.deepStrictEqual(saved, Buffer.from("T125 >    <    \r\n"));
  // Readable and writable by its owner, as a save on the terminal leaves it.
  assert.strictEqual(await page.evaluate(() => FS.stat("/songs/k\u00e4\u00f6.mus").mode & 0o777), 0o644);
  // The downloads of each kind are the bytes a save of that kind writes.
  assert.deepStrictEqual(await handedOut(page, ".mus"), saved);
  assert.deepStrictEqual(await handedOut(page, ".bas"), Buffer.from("PLAY \"T125 >    <    \"\r\n"));
  assert.deepStrictEqual(await handedOut(page, ".txt"), saved);

  // Confirmed only once the browser's database holds it: a reload at once finds it.
  assert.deepStrictEqual(await databaseSong(page, "k\u00e4\u00f6.mus"), saved);
  await page.close();
  page = await openPage(browser);
  assert.deepStrictEqual(await storedFile(page, "k\u00e4\u00f6.mus"), saved);
  await startEditor(page);
  await type(page, "3");
  await waitForScreen(page, shows("Anna tiedoston nimi:"), "the open prompt");
  await type(page, "k\u00e4\u00f6\r");
  await waitForScreen(page, shows("3) .txt"), "the kinds");
  await type(page, "1");
  await waitForScreen(page, shows("Tiedosto k\x84\x94.mus avattu"), "the file opened");
  await type(page, "-");
  await waitForScreen(page, (s) => s.rows[0].trimEnd() === "T125 >    <    <", "the song and a step");
  assert.deepStrictEqual(page.lurutinErrors, []);
});

test("a pass downloaded as WAV or MIDI is what the terminal program exports", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await startEditor(page);
  await type(page, "cdefg+c-.a");
  await waitForScreen(page, shows(notesLeft(590)), "the notes typed");
  const song = await handedOut(page, ".mus");
  const cases = [["wav", "--wav"], ["midi", "--midi"]];
  for (const [kind, option] of cases) {
    const bytes = await handedOut(page, kind);
    assert.ok(bytes && bytes.length > 44, kind + ": nothing handed out");
    assert.ok(bytes.equals(nativeExport(option, song)), kind + " differs from lurutin " + option);
  }
  // The button hands the same bytes to the browser as a file.
  const downloads = await page.evaluate(async () => {
    const seen = [];
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () { seen.push([this.download, this.href]); };
    document.getElementById("save-wav").click();
    document.getElementById("save-bas").click();
    HTMLAnchorElement.prototype.click = click;
    const out = [];
    for (const [name, href] of seen) out.push([name, Array.from(new Uint8Array(await (await fetch(href)).arrayBuffer()))]);
    return out;
  });
  assert.deepStrictEqual(downloads.map(([name]) => name), ["laulu.wav", "laulu.bas"]);
  const wav = await handedOut(page, "wav");
  assert.ok(Buffer.from(downloads[0][1]).equals(wav), downloads[0][1].length + " bytes, not " + wav.length);
  assert.strictEqual(Buffer.from(downloads[1][1]).toString("latin1"), (await handedOut(page, ".bas")).toString("latin1"));
});

test("a song file opened from the user's disk lands in storage and opens in the editor", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "lurutin-disk-"));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  const file = path.join(folder, "s\u00e4vel.bas");
  fs.writeFileSync(file, "PLAY \"T200 A4   B4   \"\r\nPLAY \"\"\r\n");
  const input = await page.$("#open");
  await Promise.all([page.waitForNavigation(), input.uploadFile(file)]);
  await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  const opened = await waitForScreen(page, (s) => s.rows[0].trimEnd() === "T200 A4   B4" && shows("4. Lopeta")(s),
                                     "the editor with the song");
  assert.ok(opened, screenText(opened));
  assert.deepStrictEqual(inksOfRow(opened, 0), [0x00aa00], "the song is drawn in the editor's green");
  assert.deepStrictEqual(await storedFile(page, "s\u00e4vel.bas"), fs.readFileSync(file));
  // The editor goes on from it as from a song opened with its own "3".
  await type(page, "c");
  await waitForScreen(page, (s) => s.rows[0].trimEnd() === "T200 A4   B4   C4" && shows(notesLeft(596))(s),
                      "a note more");
});
