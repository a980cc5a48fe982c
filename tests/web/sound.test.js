// Playback in the page: the highlight on the canvas both ways, and the samples the page hands
// Web Audio against the terminal program's WAV export of the same song.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { freshContext, openPage, readScreen, waitForScreen, screenText, shows, press, type, notesLeft, startEditor,
        skipWithoutSound, closeSharedBrowser } = require("./browser");
const { nativeExport } = require("./native");
const { wavSamples } = require("./wav");
const { midiNotes } = require("./midi");
test.after(closeSharedBrowser);

const kVgaRed = 0xaa0000;

// The first sample of tick `tick` at `rate`: the tick clock runs at 1193180 / 2048 Hz.
const tickStartSample = (tick, rate) => Number((BigInt(tick) * BigInt(rate) * 2048n) / 1193180n);

// Sign changes between the nonzero samples of `samples`.
function zeroCrossings(samples) {
  let crossings = 0;
  let sign = 0;
  for (const s of samples) {
    if (s === 0 || Math.sign(s) === sign) continue;
    if (sign !== 0) ++crossings;
    sign = Math.sign(s);
  }
  return crossings;
}

// What is wrong, if anything, with the edges of the notes in `samples` (origin: the sample where
// tick 0 began): each sound that follows silence begins on its tick's first sample (`lead` later
// for the first, whose wave starts on an edge), and each that silence follows ends on the last
// sample before its end tick, silent from then to the next sound or the pass's end tick.
function edgeFaults(samples, origin, rate, { notes, endTick }, lead) {
  const faults = [];
  const at = (tick) => origin + tickStartSample(tick, rate);
  notes.forEach((note, i) => {
    const start = at(note.start);
    const end = at(note.end);
    const silentFrom = i === 0 ? 0 : at(notes[i - 1].end);
    if (i === 0 || notes[i - 1].end < note.start) {
      const first = samples.findIndex((s, j) => j >= silentFrom && s !== 0);
      if (first !== start + (i === 0 ? lead : 0)) {
        faults.push("note " + i + " (tick " + note.start + ") sounds from sample " + first + ", not " +
                    (start + (i === 0 ? lead : 0)));
      }
    }
    const next = notes[i + 1];
    if (!next || note.end < next.start) {
      const silentTo = at(next ? next.start : endTick);
      const stray = samples.slice(end, silentTo).findIndex((s) => s !== 0);
      if (samples[end - 1] === 0) {
        faults.push("note " + i + " is silent at sample " + (end - 1) + ", before its end tick " + note.end);
      }
      if (stray >= 0) {
        faults.push("sound at sample " + (end + stray) + ", after note " + i + "'s end tick " + note.end +
                    " (sample " + end + ") and before the next sound's");
      }
    }
  });
  return faults;
}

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
  const browser = await freshContext();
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

// A song typed in a page of its own, each step's keys until the screen shows its text: the
// song's .mus bytes and a link that opens the editor with it.
async function typedSong(browser, steps) {
  const typing = await openPage(browser);
  await startEditor(typing);
  for (const [keys, text] of steps) {
    await type(typing, keys);
    await waitForScreen(typing, shows(text), JSON.stringify(text) + " after " + JSON.stringify(keys));
  }
  const song = Buffer.from(await typing.evaluate(() => Array.from(Module.lurutinHandedOut(".mus"))));
  const link = await typing.evaluate(() => location.href.split("#")[0] + "#laulu=" +
      Module.encodeSong(Array.from(Module.lurutinHandedOut("song"), (b) => String.fromCharCode(b)).join("")));
  await typing.close();
  return { song, link };
}

// The samples the page hands Web Audio from the start of its playback of the song at `link`, at
// least `count` of them, and the context's rate. The synth's phase runs on from every note
// sounded before: the song comes by a link, and the page sounds nothing before its playback.
// `prepare` runs in each new document before the page's own script.
async function heardPass(browser, link, count, prepare, ...prepareArgs) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (prepare) await page.evaluateOnNewDocument(prepare, ...prepareArgs);
  await page.goto(link);
  await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  await waitForScreen(page, shows("4. Lopeta"), "the editor with the song");
  const [rate, usedWorklet] = await page.evaluate(() => [Module.lurutinSampleRate, Module.lurutinAudioWorklet]);
  await page.evaluate(() => { Module.lurutinRecording = []; });
  await type(page, "q");
  await page.waitForFunction((n) => Module.lurutinRecording.reduce((sum, b) => sum + b.length, 0) > n,
                             { timeout: 60000, polling: 100 }, count);
  const heard = Int16Array.from(await page.evaluate(() => {
    const all = [];
    for (const buffer of Module.lurutinRecording) for (const f of buffer) all.push(Math.round(f * 32768));
    Module.lurutinRecording = null;
    return all;
  }));
  const askedNotRunning = await page.evaluate(() => window.lurutinAskedNotRunning || []);
  await type(page, "x");
  await context.close();
  return { heard, rate, usedWorklet, askedNotRunning };
}

// Short notes joined across cells that queue nothing: the player answers them within a tick. The
// rest at the end keeps the next pass from joining on, as nothing does after the export's pass.
const kJoinedShortNotes = "T255 MN   " + "D64  ML   E64. MN   ".repeat(40) + "P64  ";
const withoutWorklet = () => { delete window.AudioWorkletNode; };
// As Firefox: every context starts suspended, and a resume takes a while to make it run. Firefox
// with a device may hang for good when asked the output's latency or timestamp while its stream
// starts: such questions asked of a context not running are counted.
const slowToRun = () => {
  const Original = window.AudioContext;
  window.lurutinAskedNotRunning = [];
  const asked = (context, what) => { if (context.state !== "running") window.lurutinAskedNotRunning.push(what); };
  window.AudioContext = class extends Original {
    constructor(options) { super(options); this.suspend(); }
    resume() { return new Promise((resolve) => setTimeout(resolve, 400)).then(() => super.resume()); }
    get outputLatency() { asked(this, "outputLatency"); return super.outputLatency; }
    get baseLatency() { asked(this, "baseLatency"); return super.baseLatency; }
    getOutputTimestamp() { asked(this, "getOutputTimestamp"); return super.getOutputTimestamp(); }
  };
};

test("a pass the page plays is sample for sample what lurutin --wav renders", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  if (await skipWithoutSound(t, browser)) return;
  // Notes, octave steps, a rest and a longer note: parts of several lengths joined.
  const typed = await typedSong(browser, [["cd+e-p.ga", notesLeft(591)]]);
  const linked = (song) => ({ song: Buffer.from(song + "\r\n", "latin1"),
                              link: require("./browser").kPageUrl + "#laulu=" + encodeURIComponent(song) });
  const cases = [
    { what: "typed notes, worklet", ...typed, worklet: true },
    { what: "64ths at T255 across ML and MN cells, worklet", ...linked(kJoinedShortNotes), worklet: true },
    { what: "typed notes, ScriptProcessorNode where AudioWorklet is missing", ...typed, prepare: withoutWorklet,
      worklet: false },
    { what: "typed notes, worklet, the context running a while after the key that plays them", ...typed,
      prepare: slowToRun, worklet: true },
  ];
  for (const { what, song, link, prepare, worklet } of cases) {
    const pass = wavSamples(nativeExport("--wav", song));
    const { heard, rate, usedWorklet, askedNotRunning } = await heardPass(browser, link, pass.length * 2, prepare);
    assert.strictEqual(rate, 48000);
    assert.strictEqual(usedWorklet, worklet, what + ": the path the page took");
    assert.deepStrictEqual(askedNotRunning, [], what + ": asked of the output while the context did not run");
    const found = findPass(heard, pass);
    assert.strictEqual(found.agreed, pass.length, what + ": the best place, at " + found.at + ", agrees for " +
                       found.agreed + " of --wav's " + pass.length + " samples;" +
                       " heard there " + heard.slice(found.at + found.agreed - 4, found.at + found.agreed + 8) +
                       ", --wav " + pass.slice(found.agreed - 4, found.agreed + 8));
  }
});

test("at another context rate every onset falls on the first sample of its tick, at its pitch", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  if (await skipWithoutSound(t, browser)) return;
  // Lengths from a half dotted to a thirty-second, rests of two lengths and steps both ways.
  const { song, link } = await typedSong(browser, [
    ["cl", "Nuotin pituus"], ["8\r", notesLeft(598)], ["d+e", notesLeft(595)],
    ["l", "Nuotin pituus"], ["16\r", notesLeft(595)], ["p--g.", notesLeft(591)],
    ["l", "Nuotin pituus"], ["2\r", notesLeft(591)], ["a.b", notesLeft(589)],
    ["l", "Nuotin pituus"], ["32\r", notesLeft(589)], ["+cpd", notesLeft(585)],
  ]);
  const timed = midiNotes(nativeExport("--midi", song));
  const { notes, endTick } = timed;
  const pass = wavSamples(nativeExport("--wav", song));
  // The export itself has its edges where its ticks say: the method holds before the page is held to it.
  const lead = pass.findIndex((s) => s !== 0) - tickStartSample(notes[0].start, 48000);
  assert.deepStrictEqual(edgeFaults(pass, 0, 48000, timed, lead), []);
  assert.ok(lead === 0 || lead === 1, "the export's first sound begins " + lead + " samples into its tick");
  const span = (note, rate) => [tickStartSample(note.start, rate), tickStartSample(note.end, rate)];
  // Each note's frequency in the export: half its zero crossings per second of the note.
  const frequencies = notes.map((note) => {
    const [start, end] = span(note, 48000);
    const part = pass.subarray(start, end);
    return zeroCrossings(part) / 2 / ((end - start) / 48000);
  });

  const cases = [{ rate: 44100 }, { rate: 22050 }, { rate: 32000 }];
  for (const { rate } of cases) {
    // As a browser whose audio runs at another rate: every context opens at it, whatever is asked.
    const { heard, rate: opened } = await heardPass(browser, link, tickStartSample(endTick, rate) * 2, (r) => {
      const Original = window.AudioContext;
      window.AudioContext = class extends Original {
        constructor(options) { super({ ...options, sampleRate: r }); }
      };
    }, rate);
    assert.strictEqual(opened, rate, "the context's rate");
    const origin = heard.findIndex((s) => s !== 0) - lead - tickStartSample(notes[0].start, rate);
    assert.ok(origin >= 0, rate + ": no sound heard");
    assert.deepStrictEqual(edgeFaults(heard, origin, rate, timed, lead), [], rate + " Hz");
    notes.forEach((note, i) => {
      const [start, end] = span(note, rate);
      const crossings = zeroCrossings(heard.subarray(origin + start, origin + end));
      const wanted = 2 * frequencies[i] * (end - start) / rate;  // within a period: two crossings
      assert.ok(Math.abs(crossings - wanted) <= 2, rate + " Hz, note " + i + " (key " + note.key + "): " +
                crossings + " zero crossings, " + wanted.toFixed(1) + " from the export's pitch");
    });
  }
});

test("without Web Audio the title says so, and playback keeps time on the silent clock", async (t) => {
  const browser = await freshContext();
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
  const browser = await freshContext();
  t.after(() => browser.close());
  if (await skipWithoutSound(t, browser)) return;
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

test("at rest the audio graph stops, and the next note starts it again and sounds whole from its tick", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  if (await skipWithoutSound(t, browser)) return;
  // The note "c" sends in a new editor, as the export plays it.
  const note = wavSamples(nativeExport("--wav", Buffer.from("T125 C4   \r\n", "latin1")));
  const cases = [
    { what: "worklet", worklet: true, context: "suspended" },
    { what: "ScriptProcessorNode", prepare: withoutWorklet, worklet: false, context: "running" },
  ];
  for (const { what, prepare, worklet, context } of cases) {
    const page = await browser.newPage();
    if (prepare) await page.evaluateOnNewDocument(prepare);
    await page.goto(require("./browser").kPageUrl);
    await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
    await startEditor(page);
    assert.strictEqual(await page.evaluate(() => Module.lurutinAudioWorklet), worklet, what);
    // Parked once a short silence has passed: a wait of a second sees no call of the audio thread.
    const parked = async (after) => {
      await page.waitForFunction(() => Module.lurutinAudioState().parked, { timeout: 20000 });
      await page.waitForFunction((c) => Module.lurutinAudioState().context === c, { timeout: 20000 }, context);
      const calls = await page.evaluate(() => Module.lurutinAudioCalls);
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assert.strictEqual(await page.evaluate(() => Module.lurutinAudioCalls), calls, what + ": called " + after);
    };
    await parked("in silence");
    await page.evaluate(() => { Module.lurutinRecording = []; });
    await type(page, "c");
    await waitForScreen(page, shows(notesLeft(598)), what + ": the note");
    await parked("after the note");
    const { heard, report } = await page.evaluate(() => {
      const all = [];
      for (const buffer of Module.lurutinRecording) for (const f of buffer) all.push(Math.round(f * 32768));
      Module.lurutinRecording = null;
      return { heard: all, report: Module.lurutinAudioReport };
    });
    // The whole note, its first wave included, and nothing after it.
    const found = findPass(heard, note);
    assert.strictEqual(found.agreed, note.length, what + ": the note agrees with --wav for " + found.agreed +
                       " of " + note.length + " samples");
    assert.ok(heard.slice(found.at + note.length).every((s) => s === 0), what + ": sound after the note");
    // Heard as far from the start of the sound's stream as from the export's start: on its tick.
    if (worklet) {
      assert.strictEqual(report.soundStart - report.streamStart, note.findIndex((s) => s !== 0),
                         what + ": frames between the stream's start and the note's first sound");
    }
    await page.close();
  }
});
