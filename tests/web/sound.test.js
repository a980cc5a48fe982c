// Playback in the page: the highlight on the canvas both ways, and the samples the page hands
// Web Audio against the terminal program's WAV export of the same song.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { launch, openPage, readScreen, waitForScreen, screenText, shows, press, type, notesLeft, startEditor } = require("./browser");
const { nativeExport } = require("./native");
const { wavSamples } = require("./wav");

const kVgaRed = 0xaa0000;

// Where in `heard` the most of `pass` (from its first sound on) stands, and how far it agrees.
function findPass(heard, pass) {
  const first = pass.findIndex((s) => s !== 0);
  let best = { at: -1, agreed: 0 };
  for (let at = first; at < heard.length; ++at) {
    if (heard[at] !== pass[first]) continue;
    let i = first;
    while (i < pass.length && heard[at - first + i] === pass[i]) ++i;
    if (i > best.agreed) best = { at: at - first, agreed: i };
    if (i === pass.length) break;
  }
  return best;
}

const redCells = (screen) => screen.colours[0].map((c, i) => (c.ink === kVgaRed ? i : -1)).filter((i) => i >= 0);

test("playback lights each note in turn, forwards and backwards, and any key stops it", async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await startEditor(page);
  await type(page, "cdefgab");
  await waitForScreen(page, shows(notesLeft(592)), "seven notes");
  const cases = [["q", [5, 10, 15, 20, 25, 30, 35]], ["w", [35, 30, 25, 20, 15, 10, 5]]];
  for (const [key, order] of cases) {
    await type(page, key);
    // Each note's cell turns red while it sounds: the first one seen red, and then the next.
    const firstNote = await waitForScreen(page, (s) => redCells(s).includes(order[0]), key + ": the first note red");
    assert.strictEqual(redCells(firstNote)[0] % 5, 0, screenText(firstNote));
    await waitForScreen(page, (s) => redCells(s).includes(order[2]), key + ": the third note red", 20000);
    await type(page, "x");
    await waitForScreen(page, (s) => shows("4. Lopeta")(s) && redCells(s).length === 0, key + ": the editor again");
  }
  assert.deepStrictEqual(page.lurutinErrors, []);
});

test("a pass the page plays is sample for sample what lurutin --wav renders", async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  const typing = await openPage(browser);
  await startEditor(typing);
  // Notes, octave steps, a rest and a longer note: parts of several lengths joined.
  await type(typing, "cd+e-p.ga");
  await waitForScreen(typing, shows(notesLeft(591)), "the song");
  const song = Buffer.from(await typing.evaluate(() => Array.from(Module.lurutinHandedOut(".mus"))));
  const link = await typing.evaluate(() => location.href + "#laulu=" +
      Module.encodeSong(Array.from(Module.lurutinHandedOut("song"), (b) => String.fromCharCode(b)).join("")));
  await typing.close();
  const pass = wavSamples(nativeExport("--wav", song));

  // The synth's phase runs on from every note sounded before: the song comes by a link, and the
  // page sounds nothing before its playback.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(link);
  await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  await waitForScreen(page, shows("4. Lopeta"), "the editor with the song");
  assert.strictEqual(await page.evaluate(() => Module.lurutinSampleRate), 48000);
  await page.evaluate(() => { Module.lurutinRecording = []; });
  await type(page, "q");
  const wanted = pass.length * 2;
  await page.waitForFunction((n) => Module.lurutinRecording.reduce((sum, b) => sum + b.length, 0) > n,
                             { timeout: 60000, polling: 100 }, wanted);
  const heard = Int16Array.from(await page.evaluate(() => {
    const all = [];
    for (const buffer of Module.lurutinRecording) for (const f of buffer) all.push(Math.round(f * 32768));
    Module.lurutinRecording = null;
    return all;
  }));
  await type(page, "x");
  await context.close();
  const found = findPass(heard, pass);
  assert.strictEqual(found.agreed, pass.length, "the best place, at " + found.at + ", agrees for " +
                     found.agreed + " of --wav's " + pass.length + " samples;" +
                     " heard there " + heard.slice(found.at + found.agreed - 4, found.at + found.agreed + 8) +
                     ", --wav " + pass.slice(found.agreed - 4, found.agreed + 8));
});

test("without Web Audio the title says so, and playback keeps time on the silent clock", async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { delete window.AudioContext; delete window.webkitAudioContext; });
  await page.goto(require("./browser").kPageUrl);
  await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  assert.strictEqual(await page.title(), "Lurutin (ei \u00e4\u00e4nt\u00e4)");
  assert.strictEqual(await page.$eval("#notice", (n) => n.hidden), false);
  await type(page, "1");
  await waitForScreen(page, shows(notesLeft(599)), "the editor");
  await type(page, "cdefgab");
  await waitForScreen(page, shows(notesLeft(592)), "seven notes");
  // Quarter notes at tempo 125 take 0.48 s each: the sixth note lights up after five of them.
  const started = Date.now();
  await type(page, "q");
  await waitForScreen(page, (s) => redCells(s).includes(5), "the first note red");
  await waitForScreen(page, (s) => redCells(s).includes(30), "the sixth note red", 20000);
  const elapsed = Date.now() - started;
  assert.ok(elapsed > 2400, "the sixth note came after " + elapsed + " ms");
  await type(page, "x");
  await waitForScreen(page, (s) => shows("4. Lopeta")(s) && redCells(s).length === 0, "the editor again");
});

test("until the first key the page says sound starts with it, and then the sound starts", async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  const page = await browser.newPage();
  // As a browser that lets a page sound only after a gesture: every context starts suspended.
  await page.evaluateOnNewDocument(() => {
    const Original = window.AudioContext;
    window.AudioContext = class extends Original {
      constructor(options) { super(options); this.suspend(); }
    };
  });
  await page.goto(require("./browser").kPageUrl);
  await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  await page.waitForFunction(() => !document.getElementById("notice").hidden, { timeout: 20000 });
  assert.strictEqual(await page.$eval("#notice", (n) => n.textContent),
                     "\u00c4\u00e4ni alkaa ensimm\u00e4isest\u00e4 n\u00e4pp\u00e4imest\u00e4.");
  assert.strictEqual(await page.title(), "Lurutin");
  await type(page, "1");
  await page.waitForFunction(() => document.getElementById("notice").hidden && Module.lurutinAudioRunning(),
                             { timeout: 20000 });
  await waitForScreen(page, shows(notesLeft(599)), "the editor");
});

test("silence costs nothing: the audio callback stops after the sound and comes back for a note", async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await startEditor(page);
  const callbacks = () => page.evaluate(() => Module.lurutinRecording.length);
  const quietFor = async (ms) => {
    await page.evaluate(() => { Module.lurutinRecording = []; });
    await new Promise((resolve) => setTimeout(resolve, ms));
    return (await callbacks()) === 0;
  };
  // Parked once a short silence has passed; a wait of a second sees no callback at all.
  await page.waitForFunction(() => !Module.lurutinAudioRunning(), { timeout: 20000 });
  assert.ok(await quietFor(1000), "the callback ran on in silence");
  await page.evaluate(() => { Module.lurutinRecording = []; });
  await type(page, "c");
  await waitForScreen(page, shows(notesLeft(598)), "the note");
  await page.waitForFunction(() => Module.lurutinRecording.some((b) => b.some((s) => s !== 0)),
                             { timeout: 20000 });
  await page.waitForFunction(() => !Module.lurutinAudioRunning(), { timeout: 20000 });
  assert.ok(await quietFor(1000), "the callback ran on after the note");
  await page.evaluate(() => { Module.lurutinRecording = null; });
});
