// The page's figures, each against a baseline measured in the same headless browser's run, in
// Chromium and beside it in Firefox: load to the first drawn menu, key to frame, a touch key's
// tap to frame against a key's, idle CPU, the page's size, the samples of a 600-cell pass
// against lurutin --wav, and a save's kind key to its confirmation against the terminal
// program's. Figures a browser cannot give here (Firefox has no DevTools metrics, and no sound
// without a device) are shown as "-". After them, what both browsers play recorded from a sound
// daemon of the run's own (sink_bench.js).
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { launch, openPage, waitForScreen, shows, type, browserSounds, kPage, kPageUrl, kFirefox,
        kBrowserName } = require("./browser");
const { nativeExport, kBinary } = require("./native");
const { wavSamples } = require("./wav");
const { soundRows } = require("./sound_bench");
const { printSinkTable } = require("./sink_bench");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

// A page that does the least a WebAssembly page can: compiles a module of one function, calls it
// and draws one frame of the same size.
const kHelloPage = `<!doctype html><canvas id=c width=640 height=400></canvas><script>
const bytes = new Uint8Array([0,97,115,109,1,0,0,0,1,5,1,96,0,1,127,3,2,1,0,7,5,1,1,102,0,0,10,6,1,4,0,65,42,11]);
WebAssembly.instantiate(bytes).then(({ instance }) => {
  const context = document.getElementById("c").getContext("2d");
  context.putImageData(new ImageData(640, 400), 0, 0);
  window.helloValue = instance.exports.f();
});
</script>`;
// A page that only draws the key it is given, a whole 640 x 400 frame each time.
const kEchoPage = `<!doctype html><canvas id=screen width=640 height=400 tabindex=0></canvas><script>
const canvas = document.getElementById("screen");
const context = canvas.getContext("2d");
const pixels = new Uint8ClampedArray(640 * 400 * 4);
window.drawn = [];
canvas.addEventListener("keydown", (event) => {
  pixels.fill(event.key.charCodeAt(0) & 255);
  context.putImageData(new ImageData(pixels, 640, 400), 0, 0);
  window.drawn.push(performance.now());
});
</script>`;

async function loadMs(browser, url, ready) {
  const page = await browser.newPage();
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(ready, { timeout: 60000, polling: 5 });
  const ms = Date.now() - started;
  await page.close();
  return ms;
}

// Milliseconds from a key event to the frame it brings, measured inside the page.
async function keyToFrameMs(page, keys, drawnCount) {
  return page.evaluate(async (keys, drawnCountText) => {
    const drawnCount = new Function("return " + drawnCountText);
    const canvas = document.getElementById("screen");
    const times = [];
    for (let i = 0; i < 40; ++i) {
      const key = keys[i % keys.length];
      const before = drawnCount();
      const started = performance.now();
      canvas.dispatchEvent(new KeyboardEvent("keydown", { key, code: key === "Escape" ? "Escape" : "Digit" + key,
                                                          cancelable: true, bubbles: true }));
      while (drawnCount() === before) await new Promise((resolve) => setTimeout(resolve, 0));
      times.push(performance.now() - started);
      await new Promise((resolve) => setTimeout(resolve, 30));
    }
    return times;
  }, keys, drawnCount);
}

// Milliseconds from a touch key's tap (its pointerdown and click) to the frame it brings, the
// keys by their key names, measured inside the page.
async function tapToFrameMs(page, keys) {
  return page.evaluate(async (keys) => {
    const times = [];
    for (let i = 0; i < 40; ++i) {
      const key = keys[i % keys.length];
      const before = Module.lurutinFrames;
      const started = performance.now();
      const button = document.querySelector('#touch-keys button[data-key="' + key + '"]');
      button.dispatchEvent(new PointerEvent("pointerdown", { pointerType: "touch", bubbles: true }));
      button.click();
      while (Module.lurutinFrames === before) await new Promise((resolve) => setTimeout(resolve, 0));
      times.push(performance.now() - started);
      await new Promise((resolve) => setTimeout(resolve, 30));
    }
    return times;
  }, keys);
}

// Seconds the page's main thread was busy over `seconds` of doing nothing.
async function busySeconds(page, seconds) {
  const session = await page.createCDPSession();
  await session.send("Performance.enable");
  const task = async () => (await session.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const before = await task();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return (await task()) - before;
}

const kSaves = 40;

// The terminal program on a pseudo-terminal of 80 x 50 (util-linux's script), in `folder`:
// milliseconds from the kind key of a save to the confirmation on its output.
async function terminalSaveMs(folder) {
  const quoted = "'" + kBinary.replace(/'/g, "'\\''") + "'";
  const child = childProcess.spawn("script", ["-qfec", "stty rows 50 cols 80; exec " + quoted + " --terminal", "/dev/null"],
                      { cwd: folder, env: { PATH: process.env.PATH, TERM: "xterm", HOME: folder, LANG: "C.UTF-8" } });
  let output = "";
  let waiting = null;
  const check = () => { if (waiting && output.indexOf(waiting.text, waiting.from) >= 0) { waiting.resolve(); waiting = null; } };
  child.stdout.on("data", (data) => { output += data.toString("latin1"); check(); });
  const sendAndWait = (keys, text) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the terminal program never showed " + text)), 20000);
    waiting = { text, from: output.length, resolve: () => { clearTimeout(timer); resolve(); } };
    child.stdin.write(keys);
  });
  try {
    await new Promise((resolve) => { waiting = { text: "Lopeta", from: 0, resolve }; check(); });
    await sendAndWait("1", "nuottia");
    const times = [];
    for (let i = 0; i < kSaves; ++i) {
      await sendAndWait("2", "nimi");
      await sendAndWait("laulu\r", ".txt");
      const started = process.hrtime.bigint();
      await sendAndWait("1", "tallennettu");
      times.push(Number(process.hrtime.bigint() - started) / 1e6);
    }
    return times;
  } finally {
    child.kill();
  }
}

// The same in the page, the confirmation's frame drawn after the database committed the song.
async function pageSaveMs(page) {
  const times = [];
  for (let i = 0; i < kSaves; ++i) {
    await type(page, "2");
    await waitForScreen(page, shows("Anna tiedoston nimi:"), "the name prompt");
    await type(page, "laulu\r");
    await waitForScreen(page, shows("3) .txt"), "the kinds");
    times.push(await page.evaluate(async () => {
      const before = Module.lurutinFrames;
      const started = performance.now();
      document.getElementById("screen").dispatchEvent(new KeyboardEvent("keydown", { key: "1", code: "Digit1", cancelable: true, bubbles: true }));
      while (Module.lurutinFrames === before) await new Promise((resolve) => setTimeout(resolve, 0));
      return performance.now() - started;
    }));
    await waitForScreen(page, shows("Kappale tallennettu tiedostoon laulu.mus"), "the confirmation");
  }
  return times;
}

async function figures() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "lurutin-bench-"));
  const hello = path.join(folder, "hello.html");
  const echo = path.join(folder, "echo.html");
  fs.writeFileSync(hello, kHelloPage);
  fs.writeFileSync(echo, kEchoPage);
  const browser = await launch();
  const rows = [];
  try {
    const pageLoads = [];
    const helloLoads = [];
    for (let i = 0; i < 5; ++i) {
      pageLoads.push(await loadMs(browser, kPageUrl, () => window.Module && Module.lurutinFrames > 0));
      helloLoads.push(await loadMs(browser, "file://" + hello, () => window.helloValue === 42));
    }
    rows.push(["load to first drawn menu (median of 5, ms)", median(pageLoads), median(helloLoads)]);

    const page = await openPage(browser);
    await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
    const keys = await keyToFrameMs(page, ["2", "Escape"], "Module.lurutinFrames");
    const echoPage = await browser.newPage();
    await echoPage.goto("file://" + echo);
    const echoKeys = await keyToFrameMs(echoPage, ["2", "Escape"], "window.drawn.length");
    rows.push(["key to frame, median (ms)", median(keys), median(echoKeys)]);
    rows.push(["key to frame, p99 (ms)", percentile(keys, 0.99), percentile(echoKeys, 0.99)]);
    // The help page takes any key: the touch keys there are Enter's. The page in front again, as
    // it was for its keys: a tab behind another has its timers slowed.
    await page.bringToFront();
    const taps = await tapToFrameMs(page, ["2", "Enter"]);
    rows.push(["tap to frame against key to frame, median (ms)", median(taps), median(keys)]);
    rows.push(["tap to frame against key to frame, p99 (ms)", percentile(taps, 0.99), percentile(keys, 0.99)]);

    await type(page, "1");
    await waitForScreen(page, shows("599 nuottia"), "the editor");
    if (kFirefox) {
      rows.push(["CPU of an idle editor over 10 s (ms busy)", null, null]);
    } else {
      const idle = await busySeconds(page, 10);
      const blank = await browser.newPage();
      await blank.goto("about:blank");
      const blankIdle = await busySeconds(blank, 10);
      rows.push(["CPU of an idle editor over 10 s (ms busy)", idle * 1000, blankIdle * 1000]);
    }

    const raw = fs.readFileSync(kPage);
    rows.push(["page size, raw (KiB)", raw.length / 1024, kHelloPage.length / 1024]);
    rows.push(["page size, gzip (KiB)", zlib.gzipSync(raw, { level: 9 }).length / 1024,
               zlib.gzipSync(Buffer.from(kHelloPage), { level: 9 }).length / 1024]);

    const saver = await openPage(browser);
    await waitForScreen(saver, shows("*** LURUTIN ***"), "the menu");
    await type(saver, "1");
    await waitForScreen(saver, shows("599 nuottia"), "the editor");
    const pageSaves = await pageSaveMs(saver);
    const terminalSaves = await terminalSaveMs(folder);
    rows.push(["save, kind key to confirmation (stored), median (ms)", median(pageSaves), median(terminalSaves)]);
    rows.push(["save, kind key to confirmation (stored), p99 (ms)", percentile(pageSaves, 0.99),
               percentile(terminalSaves, 0.99)]);

    // 600 cells: the header and 599 short notes and rests, which join many parts per buffer.
    if (!(await browserSounds(browser))) {
      rows.push(["600-cell pass: samples differing from --wav (count)", null, null]);
      return rows;
    }
    const cells = ["C64  ", "E64  ", "G64  ", "P64  ", "D32  ", "F64  "];
    let song = "T255 ";
    for (let i = 0; i < 599; ++i) song += cells[i % cells.length];
    const pass = wavSamples(nativeExport("--wav", Buffer.from(song + "\r\n", "latin1")));
    const linked = await browser.createBrowserContext();
    const player = await linked.newPage();
    await player.goto(kPageUrl + "#laulu=" + encodeURIComponent(song).replace(/%20/g, "%20"));
    await player.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
    await waitForScreen(player, shows("4. Lopeta"), "the editor with the song");
    await player.evaluate(() => { Module.lurutinRecording = []; });
    await type(player, "q");
    await player.waitForFunction((n) => Module.lurutinRecording.reduce((sum, b) => sum + b.length, 0) > n,
                                 { timeout: 120000, polling: 200 }, pass.length * 1.2);
    const heard = Int16Array.from(await player.evaluate(() => {
      const all = [];
      for (const buffer of Module.lurutinRecording) for (const f of buffer) all.push(Math.round(f * 32768));
      return all;
    }));
    await type(player, "x");
    const heardFirst = heard.findIndex((s) => s !== 0);
    const passFirst = pass.findIndex((s) => s !== 0);
    let differing = 0;
    for (let i = passFirst; i < pass.length; ++i) if (heard[heardFirst - passFirst + i] !== pass[i]) ++differing;
    rows.push(["600-cell pass: samples differing from --wav (count)", differing, 0]);
    await linked.close();
    rows.push(...await soundRows(browser, kHelloPage));

  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  return rows;
}

const shownCells = (value, baseline) => {
  if (value === null || value === undefined) return ["-", "-", "-"];
  return [value.toFixed(1), baseline.toFixed(1), baseline ? (value / baseline).toFixed(2) : "-"];
};

// Chromium's figures here, Firefox's from a run of this file of its own (the browser is chosen
// as the harness loads), printed side by side.
(async () => {
  if (process.argv.includes("--rows")) {
    process.stdout.write(JSON.stringify(await figures()));
    return;
  }
  if (kFirefox) throw new Error("run without LURUTIN_BROWSER: Firefox's figures come beside Chromium's");
  const chromium = await figures();
  const firefoxRun = childProcess.spawnSync(process.execPath, [__filename, "--rows"], {
    env: { ...process.env, LURUTIN_BROWSER: "firefox" }, encoding: "utf8", maxBuffer: 1 << 24 });
  if (firefoxRun.status !== 0) throw new Error("Firefox's figures failed:\n" + firefoxRun.stderr);
  const firefox = new Map(JSON.parse(firefoxRun.stdout).map(([name, ...rest]) => [name, rest]));
  console.log("| page figure | " + kBrowserName + " | baseline | ratio | Firefox | baseline | ratio |");
  console.log("|---|---:|---:|---:|---:|---:|---:|");
  for (const [name, value, baseline] of chromium) {
    const other = firefox.get(name) || [null, null];
    console.log(`| ${name} | ${shownCells(value, baseline).join(" | ")} | ${shownCells(...other).join(" | ")} |`);
  }
  await printSinkTable();
})().catch((error) => { console.error(error); process.exit(1); });
