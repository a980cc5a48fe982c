// What Chromium and Firefox really play, recorded: a PulseAudio daemon of this run's own, with a
// null sink the browsers play into and parec records from, while the page plays 8 s of forward
// playback of a legato song of short notes. The recording is held against lurutin --wav of the
// same song (sink_analysis.js); the baseline, in the same browser and the same run, is an
// AudioBufferSource playing those --wav samples. Quiet, with one busy loop per core, and with a
// load of builds' kind, each loop working in bursts and resting between them.
//
// `node tests/web/sink_bench.js` prints the table; bench.js prints it after its own.
// `node tests/web/sink_bench.js --with-sink COMMAND...` runs a command against such a daemon, for
// the browser tests that need a running AudioContext in a browser that has none without a
// sound device (LURUTIN_BROWSER=firefox).
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { launch, waitForScreen, shows, type, kPageUrl, kFirefox, kBrowserName } = require("./browser");
const { nativeExport } = require("./native");
const { wavSamples } = require("./wav");
const { countFaults } = require("./sink_analysis");

const kRate = 48000;
const kSeconds = 8;
const kSink = "lurutin_sink";
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const kSong = "T200 ML   " + "C32  E32  G32  >    C32  <    G32  E32  ".repeat(60);

// A PulseAudio daemon in `folder` that touches nothing of the system's: its own runtime folder,
// state and home, its socket there, no other module than the null sink, and no leave to exit.
async function startSinkDaemon(folder) {
  const runtime = path.join(folder, "runtime");
  const home = path.join(folder, "home");
  fs.mkdirSync(runtime, { mode: 0o700 });
  fs.mkdirSync(home, { mode: 0o700 });
  const socket = path.join(runtime, "native");
  const script = path.join(folder, "sink.pa");
  // The clients' streams at the sink's own rate and format, or Chromium opens its stream at the
  // daemon's usual 44.1 kHz, and the samples recorded are resampled ones.
  fs.mkdirSync(path.join(home, ".config", "pulse"), { recursive: true });
  fs.writeFileSync(path.join(home, ".config", "pulse", "daemon.conf"),
                   `default-sample-format = float32le\ndefault-sample-rate = ${kRate}\ndefault-sample-channels = 1\n`);
  fs.writeFileSync(script, `load-module module-native-protocol-unix auth-anonymous=1 socket=${socket}
load-module module-null-sink sink_name=${kSink} format=float32le rate=${kRate} channels=1
set-default-sink ${kSink}
`);
  const env = { PATH: process.env.PATH, HOME: home, XDG_CONFIG_HOME: path.join(home, ".config"),
                XDG_RUNTIME_DIR: runtime, PULSE_RUNTIME_PATH: runtime, PULSE_STATE_PATH: home };
  const log = path.join(folder, "daemon.log");
  const daemon = childProcess.spawn("pulseaudio", [
    "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
    "--disallow-module-loading", "--log-target=file:" + log], { env, stdio: "ignore" });
  const failed = new Promise((resolve, reject) => {
    daemon.on("error", (error) => reject(new Error("pulseaudio could not start (make bench-web installs it): " + error.message)));
    daemon.on("exit", (code) => reject(new Error("pulseaudio ended at once (" + code + "): " +
                                                 (fs.existsSync(log) ? fs.readFileSync(log, "utf8") : ""))));
  });
  failed.catch(() => {});
  // A client's cookie, which the daemon does not ask for, is kept in the daemon's home.
  const clientEnv = { PULSE_SERVER: "unix:" + socket, PULSE_RUNTIME_PATH: runtime,
                      PULSE_COOKIE: path.join(home, "cookie") };
  const ready = async () => {
    for (let tries = 0; tries < 100; ++tries) {
      const info = childProcess.spawnSync("pactl", ["info"], { env: { ...env, ...clientEnv }, encoding: "utf8" });
      if (info.status === 0 && info.stdout.includes(kSink)) return;
      await sleep(100);
    }
    throw new Error("pulseaudio never answered: " + (fs.existsSync(log) ? fs.readFileSync(log, "utf8") : ""));
  };
  try {
    await Promise.race([ready(), failed]);
  } catch (error) {
    daemon.kill();
    throw error;
  }
  return {
    env: clientEnv,
    stop: () => new Promise((resolve) => {
      if (daemon.exitCode !== null) return resolve();
      daemon.once("exit", resolve);
      daemon.kill();
    }),
  };
}

// parec on the sink's monitor: the mixed output as the context's floats, one channel, and when
// its first samples came, to put the recording on the page's clock. Its home is `folder`, where
// the sound client leaves its cookie.
function startRecording(folder) {
  const recorder = childProcess.spawn("parec", [
    "-d", kSink + ".monitor", "--raw", "--format=float32le", "--rate=" + kRate, "--channels=1",
    "--latency-msec=10"], { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, HOME: folder } });
  const chunks = [];
  let errors = "";
  let bytes = 0;
  let startedMs = null;
  const firstData = new Promise((resolve, reject) => {
    recorder.on("error", reject);
    recorder.stdout.on("data", (chunk) => {
      if (startedMs === null) {
        startedMs = Date.now() - chunk.length / 4 / kRate * 1000;
        resolve();
      }
      chunks.push(chunk);
      bytes += chunk.length;
    });
    recorder.on("exit", (code) => reject(new Error("parec ended (" + code + "): " + errors)));
  });
  recorder.stderr.on("data", (data) => { errors += data; });
  return {
    firstData,
    startedMs: () => startedMs,
    seconds: () => bytes / 4 / kRate,
    stop: () => new Promise((resolve) => {
      recorder.stdout.on("end", () => {
        const all = Buffer.concat(chunks);
        const samples = new Float64Array(Math.floor(all.length / 4));
        for (let i = 0; i < samples.length; ++i) samples[i] = all.readFloatLE(i * 4) * 32768;
        resolve(samples);
      });
      recorder.kill();
    }),
  };
}

// Records while `play` starts the sound (returning the page's Date.now() of its start) until the
// sound has lasted the counted stretch.
async function record(folder, play) {
  const recording = startRecording(folder);
  await recording.firstData;
  await sleep(200);
  const startMs = await play();
  const wanted = (startMs - recording.startedMs()) / 1000 + kSeconds + 1.5;
  while (recording.seconds() < wanted) await sleep(100);
  const samples = await recording.stop();
  const first = samples.findIndex((value) => Math.abs(value) > 1.5);
  return { samples, firstSoundMs: first < 0 ? null : recording.startedMs() + first / kRate * 1000 - startMs };
}

// The page, on the path it takes, or with `prepare` run before it on every document.
async function pageRun(browser, pass, folder, prepare) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    if (prepare) await page.evaluateOnNewDocument(prepare);
    await page.goto(kPageUrl + "#laulu=" + encodeURIComponent(kSong));
    await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
    await waitForScreen(page, shows("4. Lopeta"), "the editor with the song");
    const { samples, firstSoundMs } = await record(folder, async () => {
      const startMs = Date.now();
      await type(page, "q");
      return startMs;
    });
    // Silence the audio thread played because the page was late: frames the worklet waited for,
    // or buffers of the ScriptProcessorNode asked for after their time.
    const { worklet, lateMs } = await page.evaluate(() => ({
      worklet: Module.lurutinAudioWorklet,
      lateMs: (Module.lurutinAudioWorklet ? Module.lurutinAudioReport.starved : Module.lurutinLateBuffers * 512) /
              Module.lurutinSampleRate * 1000,
    }));
    await type(page, "x");
    return { ...countFaults(samples, pass, kRate, kSeconds), firstSoundMs, lateMs,
             path: worklet ? "worklet" : "ScriptProcessorNode" };
  } finally {
    await context.close();
  }
}

// An AudioBufferSource of the --wav samples, started as soon as the buffer is made.
async function baselineRun(browser, pass, folder) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto("file://" + path.join(folder, "baseline.html"));
    const base64 = Buffer.from(pass.buffer, pass.byteOffset, pass.byteLength).toString("base64");
    const state = await page.evaluate(async (base64, rate) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const samples = new Int16Array(bytes.buffer);
      window.audio = new AudioContext({ sampleRate: rate });
      window.buffer = window.audio.createBuffer(1, samples.length, rate);
      const channel = window.buffer.getChannelData(0);
      for (let i = 0; i < samples.length; ++i) channel[i] = samples[i] / 32768;
      // A resume may never settle where the context cannot start: its state says.
      window.audio.resume().catch(() => {});
      for (let waited = 0; waited < 10000 && window.audio.state !== "running"; waited += 50) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      return window.audio.state;
    }, base64, kRate);
    if (state !== "running") throw new Error("the baseline's AudioContext stayed " + state);
    const { samples, firstSoundMs } = await record(folder, async () => {
      const startMs = Date.now();
      await page.evaluate(() => {
        const source = window.audio.createBufferSource();
        source.buffer = window.buffer;
        source.connect(window.audio.destination);
        source.start();
      });
      return startMs;
    });
    return { ...countFaults(samples, Float64Array.from(pass), kRate, kSeconds), firstSoundMs, path: "AudioBufferSource" };
  } finally {
    await context.close();
  }
}

// The loads, each as the processes that make it while `work` runs. A process of a burst load
// works 5-30 ms at a time and rests 1-5 ms, as a build's compilers come and go.
const kBusyLoop = "for (;;) {}";
const kBurstLoop = `const rest = new Int32Array(new SharedArrayBuffer(4));
for (;;) {
  const until = Date.now() + 5 + Math.random() * 25;
  while (Date.now() < until) {}
  Atomics.wait(rest, 0, 0, 1 + Math.random() * 4);
}`;
const withoutWorklet = () => { delete window.AudioWorkletNode; };
const kLoads = [["quiet", null], ["a busy loop per core", kBusyLoop], ["bursts on every core", kBurstLoop]];

// The mean count of runnable threads while `work` runs, the sampler itself left out.
async function underLoad(code, work) {
  const loops = code ? os.cpus().map(() => childProcess.spawn(process.execPath, ["-e", code], { stdio: "ignore" })) : [];
  const counts = [];
  const sampler = setInterval(() => {
    const match = /procs_running (\d+)/.exec(fs.readFileSync("/proc/stat", "latin1"));
    if (match) counts.push(Number(match[1]) - 1);
  }, 100);
  try {
    if (code) await sleep(1000);
    const result = await work();
    return { result, runnable: counts.reduce((a, b) => a + b, 0) / Math.max(1, counts.length) };
  } finally {
    clearInterval(sampler);
    for (const loop of loops) loop.kill();
  }
}

// This process's browser's rows: for each load, the page's counts and the baseline's.
async function browserRows() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "lurutin-sink-"));
  fs.writeFileSync(path.join(folder, "baseline.html"), "<!doctype html><title>baseline</title>");
  const pass = wavSamples(nativeExport("--wav", Buffer.from(kSong + "\r\n", "latin1")));
  const browser = await launch(undefined, { audible: true });
  const rows = [];
  try {
    for (const [load, code] of kLoads) {
      const within = (what) => (error) => { throw new Error(`${load}, ${what}: ${error.message}`); };
      const { result, runnable } = await underLoad(code, async () =>
        [await pageRun(browser, pass, folder).catch(within("the page")),
         await pageRun(browser, pass, folder, withoutWorklet).catch(within("the page without AudioWorklet")),
         await baselineRun(browser, pass, folder).catch(within("the baseline"))]);
      const [page, fallback, baseline] = result;
      rows.push({ browser: kBrowserName, load, runnable, page, fallback, baseline });
    }
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  return rows;
}

// Both browsers' rows, each from a run of this file of its own (the browser is chosen as the
// harness loads), against one daemon.
async function printSinkTable() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "lurutin-pulse-"));
  let daemon = null;
  try {
    daemon = await startSinkDaemon(folder);
    const rows = [];
    const failures = [];
    for (const browser of ["Chromium", "Firefox"]) {
      const env = { ...process.env, ...daemon.env };
      delete env.LURUTIN_BROWSER;
      if (browser === "Firefox") env.LURUTIN_BROWSER = "firefox";
      const run = childProcess.spawnSync(process.execPath, [__filename, "--rows"],
                                         { env, encoding: "utf8", maxBuffer: 1 << 24 });
      if (run.status === 0) rows.push(...JSON.parse(run.stdout));
      else failures.push(browser + "'s recordings failed:\n" + run.stderr);
    }
    // A run on another path than the column's is named: its counts are not the column's.
    const faults = (counts, path) => (counts.path === path ? "" : counts.path + ": ") +
        `${counts.breaks} / ${counts.bursts} / ${counts.gaps}`;
    const ms = (value) => (value === null ? "-" : value.toFixed(0));
    console.log(`\nRecorded from a null sink: pitch breaks / bursts / gaps per ${kSeconds} s of forward playback ` +
                "of short legato notes, the page against an AudioBufferSource of lurutin --wav's samples:\n");
    console.log("| browser | load | runnable threads (mean) | page (worklet) | page without AudioWorklet " +
                "(ScriptProcessorNode) | baseline (AudioBufferSource) | first sound after key or start, " +
                "worklet / ScriptProcessorNode / baseline (ms) | silence played as the page was late, " +
                "worklet / ScriptProcessorNode (ms) |");
    console.log("|---|---|---:|---:|---:|---:|---:|---:|");
    for (const row of rows) {
      console.log(`| ${row.browser} | ${row.load} | ${row.runnable.toFixed(1)} | ${faults(row.page, "worklet")} | ` +
                  `${faults(row.fallback, "ScriptProcessorNode")} | ${faults(row.baseline, "AudioBufferSource")} | ` +
                  `${ms(row.page.firstSoundMs)} / ${ms(row.fallback.firstSoundMs)} / ${ms(row.baseline.firstSoundMs)} | ` +
                  `${ms(row.page.lateMs)} / ${ms(row.fallback.lateMs)} |`);
    }
    if (failures.length > 0) throw new Error(failures.join("\n"));
  } finally {
    if (daemon) await daemon.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Runs `command` with the sound client pointed at a daemon of its own: its exit status.
async function runWithSink(command) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "lurutin-pulse-"));
  let daemon = null;
  try {
    daemon = await startSinkDaemon(folder);
    const child = childProcess.spawn(command[0], command.slice(1), { env: { ...process.env, ...daemon.env }, stdio: "inherit" });
    return await new Promise((resolve, reject) => {
      child.on("error", reject);
      child.on("exit", (code, signal) => resolve(code ?? (signal ? 1 : 0)));
    });
  } finally {
    if (daemon) await daemon.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

module.exports = { printSinkTable };

if (require.main === module) {
  (async () => {
    const withSink = process.argv.indexOf("--with-sink");
    if (withSink >= 0) {
      const command = process.argv.slice(withSink + 1);
      if (command.length === 0) throw new Error("--with-sink needs a command to run");
      process.exitCode = await runWithSink(command);
    } else if (process.argv.includes("--rows")) {
      if (!process.env.PULSE_SERVER) throw new Error("run without --rows: the rows need the run's own sound daemon");
      process.stdout.write(JSON.stringify(await browserRows()));
    } else {
      if (kFirefox) throw new Error("run without LURUTIN_BROWSER: both browsers are recorded");
      await printSinkTable();
    }
  })().catch((error) => { console.error(error); process.exit(1); });
}
