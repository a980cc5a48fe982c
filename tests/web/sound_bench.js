// The page's sound and weight figures for bench.js, each against a baseline of the same run: the
// worklet against the ScriptProcessorNode the page falls back to, quiet and with every core busy;
// key to first sound; the lit cell against its note; the whole browser's CPU at rest against an
// empty page; the first menu over a slow link against the smallest WebAssembly page.
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { spawn } = require("child_process");
const { launch, openPage, waitForScreen, shows, type, startEditor, kPage, kPageUrl } = require("./browser");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;
const percentile = (values, p) =>
  [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))] ?? NaN;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const withoutWorklet = () => { delete window.AudioWorkletNode; };
const kPaths = [["worklet", null], ["ScriptProcessorNode", withoutWorklet]];

// One busy loop per core while `work` runs.
async function withEveryCoreBusy(work) {
  const loops = os.cpus().map(() => spawn(process.execPath, ["-e", "for (;;) {}"], { stdio: "ignore" }));
  try {
    return await work();
  } finally {
    for (const loop of loops) loop.kill();
  }
}

async function openSong(browser, song, prepare) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.goto(kPageUrl + "#laulu=" + encodeURIComponent(song));
  await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  await waitForScreen(page, shows("4. Lopeta"), "the editor with the song");
  page.lurutinClose = () => context.close();
  return page;
}

// Milliseconds of silence the audio thread played over 8 s of forward playback of a legato song of
// short notes because the page was late: frames the worklet waited for, or buffers of the
// ScriptProcessorNode asked for after their time.
async function lateMsOver8s(browser, prepare) {
  const song = "T200 ML   " + "C32  E32  G32  >    C32  <    G32  E32  ".repeat(60);
  const page = await openSong(browser, song, prepare);
  const late = () => page.evaluate(() => Module.lurutinAudioWorklet
      ? Module.lurutinAudioReport.starved / Module.lurutinSampleRate * 1000
      : Module.lurutinLateBuffers * 512 / Module.lurutinSampleRate * 1000);
  await type(page, "q");
  await sleep(500);
  const before = await late();
  await sleep(8000);
  const ms = (await late()) - before;
  await type(page, "x");
  await page.lurutinClose();
  return ms;
}

// Milliseconds from a note key to its first sound heard, each note from a parked context.
async function keyToSoundMs(browser, prepare) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (prepare) await page.evaluateOnNewDocument(prepare);
  await page.goto(kPageUrl);
  await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  await startEditor(page);
  const times = await page.evaluate(async () => {
    const canvas = document.getElementById("screen");
    const found = [];
    for (let i = 0; i < 20; ++i) {
      while (!Module.lurutinAudioState().parked) await new Promise((resolve) => setTimeout(resolve, 20));
      Module.lurutinOnsets = [];
      const started = performance.now();
      canvas.dispatchEvent(new KeyboardEvent("keydown", { key: "c", code: "KeyC", cancelable: true, bubbles: true }));
      while (Module.lurutinOnsets.length === 0 && performance.now() - started < 3000) {
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
      if (Module.lurutinOnsets.length > 0) found.push(Module.lurutinOnsets[0] - started);
    }
    Module.lurutinOnsets = null;
    return found;
  });
  times.outputLatencyMs = await page.evaluate(() => Module.lurutinOutputLatencyMs());
  await context.close();
  return times;
}

// Milliseconds from each note heard to its cell shown red (negative: shown before it is heard),
// over a pass of eighths with their gaps; each lit cell against its own note's first sound. The
// last note of the pass has no frame of its own: the next pass's first cell, which sounds
// nothing, is drawn as that note starts.
async function highlightLeadMs(browser) {
  const kNotes = 98;
  const song = "T200 " + "C8   D8   E8   F8   G8   A8   B8   ".repeat(kNotes / 7);
  const page = await openSong(browser, song, () => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    window.lurutinLit = [];
    CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
      put.call(this, image, ...rest);
      const ms = performance.now();
      // The cell of the red ink, if any.
      let cell = -1;
      for (let y = 0; y < 400 && cell < 0; ++y) {
        for (let x = 0; x < 640; ++x) {
          const at = (y * 640 + x) * 4;
          if (image.data[at] === 0xaa && image.data[at + 1] === 0 && image.data[at + 2] === 0) {
            cell = (y >> 3) * 16 + Math.floor((x >> 3) / 5);
            break;
          }
        }
      }
      const last = window.lurutinLit[window.lurutinLit.length - 1];
      if (cell >= 0 && (!last || last.cell !== cell)) window.lurutinLit.push({ cell, ms });
    };
  });
  // A context that starts late would begin its stream part way through the pass.
  await page.waitForFunction(() => Module.lurutinAudioCalls > 0, { timeout: 20000 });
  await page.evaluate(() => { Module.lurutinRecording = []; });
  await type(page, "q");
  await sleep(kNotes * 150 + 1000);
  const { lit, onsets } = await page.evaluate(() => {
    // The stream's samples as handed over, from the frame the worklet began it at.
    const onsets = [];
    let frame = Module.lurutinAudioReport.streamStart;
    let silent = 1e9;
    for (const block of Module.lurutinRecording) {
      for (const sample of block) {
        if (sample !== 0 && silent > 64) onsets.push(Module.lurutinHeardAtMs(frame / Module.lurutinSampleRate));
        silent = sample === 0 ? silent + 1 : 0;
        ++frame;
      }
    }
    Module.lurutinRecording = null;
    return { lit: window.lurutinLit, onsets };
  });
  await type(page, "x");
  await page.lurutinClose();
  const leads = [];
  let pass = 0;
  let before = 0;
  for (const { cell, ms } of lit) {
    if (cell < before) ++pass;
    before = cell;
    const note = pass * kNotes + cell - 1;  // the header cell sounds nothing
    if (cell > 0 && note < onsets.length) leads.push(ms - onsets[note]);
  }
  return leads;
}

// CPU milliseconds of a process and all its descendants.
function treeCpuMs(root) {
  const parents = new Map();
  const cpu = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const fields = fs.readFileSync("/proc/" + name + "/stat", "latin1").replace(/^.*\) /, "").split(" ");
      parents.set(Number(name), Number(fields[1]));
      cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) * 10);
    } catch (error) { /* gone meanwhile */ }
  }
  let total = 0;
  for (const [pid, ms] of cpu) {
    for (let p = pid; p > 1; p = parents.get(p)) if (p === root) { total += ms; break; }
  }
  return total;
}

// The whole browser's CPU over 10 s, with one page opened by `open`.
async function idleBrowserCpuMs(open) {
  const browser = await launch();
  try {
    await open(browser);
    await sleep(1000);
    const before = treeCpuMs(browser.process().pid);
    await sleep(10000);
    return treeCpuMs(browser.process().pid) - before;
  } finally {
    await browser.close();
  }
}

// Milliseconds to the first frame over 1.6 Mbit/s with a 150 ms round trip, from a server that
// does not compress, on a first visit.
async function slowLinkMs(browser, url, ready) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const session = await page.createCDPSession();
  await session.send("Network.enable");
  await session.send("Network.setCacheDisabled", { cacheDisabled: true });
  await session.send("Network.emulateNetworkConditions",
                     { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 });
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(ready, { timeout: 60000, polling: 5 });
  const ms = Date.now() - started;
  await context.close();
  return ms;
}

async function soundRows(browser, helloPage) {
  const rows = [];
  const late = {};
  for (const [name, prepare] of kPaths) {
    late[name] = { quiet: await lateMsOver8s(browser, prepare),
                   busy: await withEveryCoreBusy(() => lateMsOver8s(browser, prepare)) };
  }
  rows.push(["silence played late per 8 s of short legato notes, quiet (ms; vs ScriptProcessorNode)",
             late.worklet.quiet, late.ScriptProcessorNode.quiet]);
  rows.push(["silence played late per 8 s, every core busy (ms; vs ScriptProcessorNode)",
             late.worklet.busy, late.ScriptProcessorNode.busy]);

  const keys = {};
  for (const [name, prepare] of kPaths) keys[name] = await keyToSoundMs(browser, prepare);
  rows.push(["key to first sound from rest, median (ms; vs ScriptProcessorNode)",
             median(keys.worklet), median(keys.ScriptProcessorNode)]);
  rows.push(["key to first sound from rest, p99 (ms; vs ScriptProcessorNode)",
             percentile(keys.worklet, 0.99), percentile(keys.ScriptProcessorNode, 0.99)]);
  rows.push(["of which the output's own latency (ms; vs ScriptProcessorNode)",
             keys.worklet.outputLatencyMs, keys.ScriptProcessorNode.outputLatencyMs]);

  // Against one frame of a 60 Hz screen.
  const kFrameMs = 1000 / 60;
  for (const [load, leads] of [["quiet", await highlightLeadMs(browser)],
                               ["every core busy", await withEveryCoreBusy(() => highlightLeadMs(browser))]]) {
    const sizes = leads.map(Math.abs);
    rows.push(["red cell shown after its note is heard, " + load + ", median (ms; vs a 60 Hz frame)",
               median(leads), kFrameMs]);
    rows.push(["red cell and its note apart, " + load + ", p99 (ms; vs a 60 Hz frame)",
               percentile(sizes, 0.99), kFrameMs]);
    rows.push(["red cell and its note apart, " + load + ", max (ms; vs a 60 Hz frame)", Math.max(...sizes), kFrameMs]);
    rows.push(["notes lit more than a frame from being heard, " + load + " (% of " + leads.length +
               "; vs the 1 % allowed)", 100 * sizes.filter((size) => size > kFrameMs).length / leads.length, 1]);
  }

  const pageCpu = await idleBrowserCpuMs(async (b) => {
    const page = await openPage(b);
    await startEditor(page);
    await page.waitForFunction(() => Module.lurutinAudioState().parked, { timeout: 20000 });
  });
  const blankCpu = await idleBrowserCpuMs(async (b) => { await (await b.newPage()).goto("about:blank"); });
  rows.push(["whole browser's CPU over 10 s of an idle editor (ms; vs an empty page)", pageCpu, blankCpu]);

  const folder = path.dirname(kPage);
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, "http://x").pathname);
    if (name === "hello.html") return response.writeHead(200, { "Content-Type": "text/html" }).end(helloPage);
    if (name !== "lurutin.html") return response.writeHead(404).end();
    response.writeHead(200, { "Content-Type": "text/html" });
    fs.createReadStream(path.join(folder, name)).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  try {
    const base = "http://127.0.0.1:" + server.address().port + "/";
    const pageMs = [];
    const helloMs = [];
    for (let i = 0; i < 3; ++i) {
      pageMs.push(await slowLinkMs(browser, base + "lurutin.html", () => window.Module && Module.lurutinFrames > 0));
      helloMs.push(await slowLinkMs(browser, base + "hello.html", () => window.helloValue === 42));
    }
    rows.push(["first menu over 1.6 Mbit/s and 150 ms, median of 3 (ms; vs the hello page)",
               median(pageMs), median(helloMs)]);
  } finally {
    server.closeAllConnections();
    server.close();
  }
  return rows;
}

module.exports = { soundRows };
