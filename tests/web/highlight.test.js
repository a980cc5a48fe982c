// The red cell on the page against the sound the worklet plays: each note's cell is shown once the
// note's first sample is heard, and before the next note is.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { freshContext, closeSharedBrowser, waitForScreen, shows, type, skipWithoutSound, kPageUrl } = require("./browser");
const { nativeExport } = require("./native");
const { wavSamples } = require("./wav");
const { midiNotes } = require("./midi");
test.after(closeSharedBrowser);

// The first sample of tick `tick` at `rate`: the tick clock runs at 1193180 / 2048 Hz.
const tickStartSample = (tick, rate) => Number((BigInt(tick) * BigInt(rate) * 2048n) / 1193180n);
// Two readings of the output's clock a moment apart (the program's, then the hook's) may differ
// by this much.
const kClockSlackSamples = 8;

// Runs in the page before its own script: for every frame drawn, the cell of the first row shown
// red, and the sample of the sound heard as it is drawn.
function recordLitCells() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.lurutinLit = [];
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    put.call(this, image, ...rest);
    if (!Module.lurutinHeardNow) return;
    let column = -1;
    for (let x = 0; x < 640 && column < 0; ++x) {
      for (let y = 0; y < 8; ++y) {
        const at = (y * 640 + x) * 4;
        if (image.data[at] === 0xaa && image.data[at + 1] === 0 && image.data[at + 2] === 0) {
          column = x >> 3;
          break;
        }
      }
    }
    const last = window.lurutinLit[window.lurutinLit.length - 1];
    if (column >= 0 && (!last || last.column !== column)) {
      window.lurutinLit.push({ column, heard: Module.lurutinHeardNow() });
    }
  };
}

test("each note's cell turns red as its first sample is heard: never before, and while it sounds", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  if (await skipWithoutSound(t, browser)) return;
  // Gaps before the notes, of each articulation's length, after a rest and across cells that
  // queue nothing; legato notes in quick turn.
  const cases = [
    { what: "eighths with their gaps", song: "T200 C8   D8   E8   F8   G8   A8   B8   " },
    { what: "staccato, a rest and octave steps",
      song: "T160 MS   C8   D8   P8   E8   >    F8   G8   <    A8   B8   C8   " },
    { what: "legato sixteenths", song: "T200 ML   C16  D16  E16  F16  G16  A16  B16  >    C16  D16  " },
  ];
  for (const { what, song } of cases) {
    const bytes = Buffer.from(song + "\r\n", "latin1");
    const pass = wavSamples(nativeExport("--wav", bytes));
    const { notes } = midiNotes(nativeExport("--midi", bytes));
    const cells = song.match(/.{5}/g);
    const noteCells = cells.map((cell, i) => (/^[A-G]/.test(cell) ? i : -1)).filter((i) => i >= 0);
    assert.strictEqual(noteCells.length, notes.length, what + ": a note for each note cell");

    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(recordLitCells);
    await page.goto(kPageUrl + "#laulu=" + encodeURIComponent(song));
    await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
    await waitForScreen(page, shows("4. Lopeta"), what + ": the editor with the song");
    const rate = await page.evaluate(() => Module.lurutinSampleRate);
    // A context that starts late would begin its stream part way through the pass: wait until the
    // worklet has reported once.
    await page.waitForFunction(() => Module.lurutinAudioCalls > 0, { timeout: 20000 });
    await page.evaluate(() => { Module.lurutinRecording = []; window.lurutinLit = []; });
    await type(page, "q");
    // The first pass played, and heard.
    await page.waitForFunction((n) => Module.lurutinRecording.reduce((sum, b) => sum + b.length, 0) > n &&
                                      Module.lurutinHeardNow().sample > n,
                               { timeout: 60000, polling: 50 }, Math.ceil(pass.length * rate / 48000));
    const { heard, lit, stream } = await page.evaluate(() => {
      const all = [];
      for (const buffer of Module.lurutinRecording) for (const f of buffer) all.push(f);
      Module.lurutinRecording = null;
      return { heard: all, lit: window.lurutinLit, stream: Module.lurutinAudioReport.stream };
    });
    await type(page, "x");
    await context.close();

    // Where the stream's clock began: the first sound as far into its tick as the export's.
    const lead = pass.findIndex((s) => s !== 0) - tickStartSample(notes[0].start, 48000);
    const origin = heard.findIndex((s) => s !== 0) - lead - tickStartSample(notes[0].start, rate);
    assert.ok(origin >= 0, what + ": no sound heard");
    const onset = (k) => origin + tickStartSample(notes[k].start, rate);

    // The cells lit in the first pass, in turn; a note's own frame is shown unless a cell that
    // sounds nothing follows it at once, whose frame then stands in for it.
    const shown = new Map();
    let cell = 0;
    for (const { column, heard: at } of lit) {
      const index = column / 5;
      if (index < cell) break;  // the next pass
      cell = index;
      const k = noteCells.indexOf(index);
      if (k < 0) continue;
      // Before the stream is heard at all, the note is not either.
      const apart = at.stream === stream ? at.sample - onset(k) : -Infinity;
      shown.set(k, apart);
      assert.ok(apart >= -kClockSlackSamples, what + ": note " + k + " (" + cells[index].trim() +
                ") shown " + (-apart / rate * 1000).toFixed(1) + " ms before it is heard");
    }
    noteCells.forEach((index, k) => {
      const noteFollows = /^[A-G]/.test(cells[index + 1] || "");
      if (noteFollows) assert.ok(shown.has(k), what + ": note " + k + " never shown red");
    });
    // Late by what a busy machine keeps the page's thread from doing, yet shown while the note
    // still sounds: a frame held too long, or a wait that does not wake for it, makes most of them
    // a note late. How near its note each one is shown is the benchmark's figure.
    const apartMs = (samples) => (samples / rate * 1000).toFixed(1);
    const shortest = Math.min(...notes.slice(1).map((note, k) => onset(k + 1) - onset(k)));
    const late = [...shown.values()].sort((a, b) => a - b);
    assert.ok(late[Math.floor(late.length / 2)] < shortest, what + ": the notes shown this many ms after they " +
              "are heard: " + late.map(apartMs).join(", ") + "; notes " + apartMs(shortest) + " ms apart");
  }
});
