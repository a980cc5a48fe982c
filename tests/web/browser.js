// Headless Chromium or Firefox (LURUTIN_BROWSER=firefox) over the real page, and reading its
// screen back from the canvas pixels through the font the page drew with.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const kRoot = path.resolve(__dirname, "../..");
const kPage = process.env.LURUTIN_PAGE || path.join(kRoot, "build-web/lurutin.html");
const kPageUrl = "file://" + kPage;

const kFirefox = process.env.LURUTIN_BROWSER === "firefox";
const kBrowserName = kFirefox ? "Firefox" : "Chromium";

// The browser from its setting (LURUTIN_FIREFOX, LURUTIN_CHROMIUM), else the first of its usual
// names on PATH.
function findBrowser() {
  const setting = kFirefox ? process.env.LURUTIN_FIREFOX : process.env.LURUTIN_CHROMIUM;
  if (setting) return setting;
  const names = kFirefox ? ["firefox-esr", "firefox"]
                         : ["chromium", "chromium-browser", "google-chrome", "google-chrome-stable"];
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (error) { /* not here */ }
    }
  }
  throw new Error("no " + kBrowserName + " found: install it or name it in LURUTIN_" +
                  kBrowserName.toUpperCase());
}

// Firefox as the tests need it: sound without a gesture, as Chromium's flag gives it, touch
// events for WebDriver's touch actions, and none of its own traffic.
const kFirefoxPrefs = {
  "dom.w3c_touch_events.enabled": 1,
  "media.autoplay.default": 0,
  "media.autoplay.blocking_policy": 0,
  "network.captive-portal-service.enabled": false,
  "network.connectivity-service.enabled": false,
  "browser.safebrowsing.update.enabled": false,
};

function launchFirefox(profile, env) {
  return puppeteer.launch({ browser: "firefox", executablePath: findBrowser(), headless: true,
                            userDataDir: profile, env, extraPrefsFirefox: kFirefoxPrefs,
                            protocolTimeout: 120000 });
}

function launchChromium(profile, env, audible) {
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--autoplay-policy=no-user-gesture-required", "--user-data-dir=" + profile];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: findBrowser(), headless: true, args, env,
                            ignoreDefaultArgs: audible ? ["--mute-audio"] : [],
                            protocolTimeout: 120000 });
}

// A browser of its own, with an empty profile that goes with it, holding Chromium's
// `preferences` if given. Its home is the profile too: the browsers would otherwise make their
// caches, crash reports, their sound client's cookie and a Downloads folder in the user's.
// Headless Chromium is muted unless `audible`, for what it plays to be recorded.
async function launch(preferences, { audible = false } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "lurutin-web-"));
  if (preferences && !kFirefox) {
    fs.mkdirSync(path.join(profile, "Default"));
    fs.writeFileSync(path.join(profile, "Default", "Preferences"), JSON.stringify(preferences));
  }
  const env = { ...process.env, HOME: profile, XDG_CONFIG_HOME: path.join(profile, ".config"),
                XDG_CACHE_HOME: path.join(profile, ".cache") };
  // With no runtime folder of the session's, the sound client would make one in the temp folder
  // and leave it there.
  if (!env.XDG_RUNTIME_DIR) {
    env.XDG_RUNTIME_DIR = path.join(profile, ".runtime");
    fs.mkdirSync(env.XDG_RUNTIME_DIR, { mode: 0o700 });
  }
  let browser;
  try {
    browser = kFirefox ? await launchFirefox(profile, env) : await launchChromium(profile, env, audible);
  } catch (error) {
    // A browser that never started leaves no profile behind either.
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The browser a test file's tests share, launched on first use: a browser's start and end cost
// more than most tests.
let sharedBrowser = null;

// A browser for one test: a fresh context of the file's shared browser, with its own storage and
// pages, gone with its close(). Like a browser of its own it opens further contexts beside it, so
// that a test opens a page "elsewhere" as before. A test that needs a profile setting, a window
// that is not incognito (Chromium's contexts are) or the audible browser launches its own.
async function freshContext() {
  if (!sharedBrowser) sharedBrowser = launch();
  const browser = await sharedBrowser;
  const context = await browser.createBrowserContext();
  context.createBrowserContext = () => browser.createBrowserContext();
  return context;
}

// Closes the shared browser, if the file's tests launched it, and removes its profile: every test
// file runs it after its tests, so that its process ends and leaves nothing behind.
async function closeSharedBrowser() {
  if (!sharedBrowser) return;
  const launched = sharedBrowser;
  sharedBrowser = null;
  const browser = await launched.catch(() => null);
  if (browser) await browser.close();
}

// Opens the page (with a fragment, if given; from disk unless another address is given) and
// waits for its first drawn frame.
async function openPage(browser, fragment = "", pageUrl = kPageUrl) {
  const page = await browser.newPage();
  page.lurutinErrors = [];
  page.on("pageerror", (error) => page.lurutinErrors.push(String(error)));
  await page.goto(pageUrl + fragment);
  await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  return page;
}

// Whether this browser's Web Audio runs on this machine at all: Firefox with no sound device keeps
// every context suspended. Found once per run.
let soundHere = null;
async function browserSounds(browser) {
  if (soundHere === null) {
    const page = await browser.newPage();
    await page.goto(kPageUrl + "#");
    soundHere = await page.evaluate(() => new Promise((resolve) => {
      const audio = new AudioContext();
      audio.resume().catch(() => {});
      const started = () => { audio.close(); resolve(true); };
      if (audio.state === "running") started();
      audio.onstatechange = () => { if (audio.state === "running") started(); };
      setTimeout(() => resolve(audio.state === "running"), 3000);
    }));
    await page.close();
  }
  return soundHere;
}

// Skips test `t`, saying why, when this browser makes no sound here: true when skipped.
async function skipWithoutSound(t, browser) {
  if (await browserSounds(browser)) return false;
  t.skip(kBrowserName + " has no running AudioContext here (no sound device)");
  return true;
}

// The screen as 50 rows of 80 code page 437 bytes (as char codes 0-255), with each cell's
// foreground and background colours as 0xRRGGBB, and the count of frames drawn up to it (read
// with the pixels, so that a frame drawn just after is not taken for this one).
async function readScreen(page) {
  return page.evaluate(() => {
    const frames = Module.lurutinFrames;
    const canvas = document.getElementById("screen");
    const pixels = canvas.getContext("2d").getImageData(0, 0, 640, 400).data;
    if (!window.lurutinGlyphMasks) {
      const pointer = Module._lurutin_glyph_table();
      const table = HEAPU8.slice(pointer, pointer + 256 * 8);
      const masks = new Map();
      // Printable ASCII first, so that a glyph two bytes share reads as the plain character.
      const order = [];
      for (let c = 32; c < 127; ++c) order.push(c);
      for (let c = 0; c < 256; ++c) if (c < 32 || c >= 127) order.push(c);
      for (const rows of [8, 6]) {
        for (const c of order) {
          const key = rows + ":" + Array.from(table.subarray(c * 8, c * 8 + rows)).join(",");
          if (!masks.has(key)) masks.set(key, c);
        }
      }
      window.lurutinGlyphMasks = masks;
    }
    const masks = window.lurutinGlyphMasks;
    const rgb = (x, y) => {
      const at = (y * 640 + x) * 4;
      return (pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2];
    };
    const rows = [];
    const colours = [];
    for (let row = 0; row < 50; ++row) {
      let text = "";
      const rowColours = [];
      for (let column = 0; column < 80; ++column) {
        const x0 = column * 8;
        const y0 = row * 8;
        const paper = rgb(x0 + 7, y0);
        let ink = paper;
        for (let y = 0; y < 8 && ink === paper; ++y) {
          for (let x = 0; x < 8; ++x) if (rgb(x0 + x, y0 + y) !== paper) { ink = rgb(x0 + x, y0 + y); break; }
        }
        const maskOf = (colour, rows) => {
          const bytes = [];
          for (let y = 0; y < rows; ++y) {
            let bits = 0;
            for (let x = 0; x < 8; ++x) if (rgb(x0 + x, y0 + y) === colour) bits |= 0x80 >> x;
            bytes.push(bits);
          }
          return bytes.join(",");
        };
        let character = 32;
        if (ink !== paper) {
          // Either colour may be the ink; the cursor's underline covers the two bottom rows.
          const found = [["8:", ink], ["8:", paper], ["6:", ink], ["6:", paper]].find(([rows, colour]) =>
              masks.has(rows + maskOf(colour, parseInt(rows, 10))));
          if (found) {
            const rowsUsed = parseInt(found[0], 10);
            character = masks.get(found[0] + maskOf(found[1], rowsUsed));
            if (found[1] === paper) [ink, paper] = [paper, ink];
          } else {
            character = -1;
          }
        }
        text += character < 0 ? "\u0000" : String.fromCharCode(character);
        rowColours.push({ ink, paper });
      }
      rows.push(text);
      colours.push(rowColours);
    }
    return { rows, colours, frames };
  });
}

// The page's text of the screen, its rows right-trimmed, for messages.
function screenText(screen) {
  return screen.rows.map((row) => row.replace(/\s+$/, "")).join("\n");
}

// The ink colours the characters of a row are drawn in, each once: what a song opened in the
// editor is drawn in, as against the menu's.
function inksOfRow(screen, row) {
  const inks = new Set();
  for (let column = 0; column < 80; ++column) {
    if (screen.rows[row][column] !== " ") inks.add(screen.colours[row][column].ink);
  }
  return [...inks];
}

// Waits until `predicate(screen)` holds of the screen the page shows, reading it again after
// every frame drawn; the screen it waits for stays until the test types again.
async function waitForScreen(page, predicate, what, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  let screen = await readScreen(page);
  while (!predicate(screen)) {
    if (Date.now() > deadline) {
      throw new Error("the screen never showed " + what + "; it shows:\n" + screenText(screen));
    }
    await page.waitForFunction((seen) => Module.lurutinFrames !== seen,
                               { timeout: Math.max(1, deadline - Date.now()), polling: 20 }, screen.frames)
      .catch(() => {});
    screen = await readScreen(page);
  }
  return screen;
}

const shows = (text) => (screen) => screen.rows.some((row) => row.includes(text));

// Types a key by its DOM name, as a user does: down and up through the DevTools input path in
// Chromium, WebDriver's key actions in Firefox.
async function press(page, key, text) {
  if (kFirefox) {
    await page.keyboard.press(key);
    return;
  }
  const session = page.lurutinSession || (page.lurutinSession = await page.createCDPSession());
  const event = { key, code: codeOf(key), windowsVirtualKeyCode: virtualKeyOf(key) };
  if (text !== undefined) Object.assign(event, { text, unmodifiedText: text });
  await session.send("Input.dispatchKeyEvent", { type: text !== undefined ? "keyDown" : "rawKeyDown", ...event });
  await session.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
}

function codeOf(key) {
  if (/^[a-z]$/i.test(key)) return "Key" + key.toUpperCase();
  if (/^[0-9]$/.test(key)) return "Digit" + key;
  return key.length === 1 ? "" : key;
}

function virtualKeyOf(key) {
  const named = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9, ArrowLeft: 37, ArrowUp: 38,
                  ArrowRight: 39, ArrowDown: 40, F1: 112, Home: 36, End: 35, Delete: 46, " ": 32 };
  if (named[key] !== undefined) return named[key];
  if (/^[a-z0-9]$/i.test(key)) return key.toUpperCase().charCodeAt(0);
  return 0;
}

// Types text: each character a key of its own, with its text.
async function type(page, text) {
  for (const character of text) {
    if (character === "\r") await press(page, "Enter", "\r");
    else await press(page, character, character);
  }
}

// The editor's count of free cells, as the screen spells it.
const notesLeft = (n) => n + " nuottia j\x84ljell\x84";

// From the page's first menu into a new song's editor.
async function startEditor(page) {
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  await type(page, "1");
  await waitForScreen(page, shows(notesLeft(599)), "the editor");
}

module.exports = { launch, freshContext, closeSharedBrowser, openPage, readScreen, waitForScreen,
                   screenText, shows, press, type, notesLeft, startEditor, inksOfRow,
                   browserSounds, skipWithoutSound, kRoot, kPage, kPageUrl, kFirefox, kBrowserName };
