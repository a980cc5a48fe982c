// The canvas against the window's own drawing of the same screens, and the window's visible bell
// on the canvas.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { freshContext, closeSharedBrowser, openPage, readScreen, waitForScreen, screenText, shows, press, type, kRoot, notesLeft, startEditor } = require("./browser");
test.after(closeSharedBrowser);

const kPictureTool = process.env.LURUTIN_PICTURE_TOOL || path.join(kRoot, "build/lurutin_picture");
const kPictureBytes = 640 * 400 * 4;

// The window's four pictures (one for each blink phase) of the screen the program shows after
// `keys`, a script as the program's test terminal reads it (code page 437 bytes as \xNN).
function windowPictures(keys) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "lurutin-picture-"));
  try {
    const file = path.join(folder, "picture.rgba");
    execFileSync(kPictureTool, [file], { input: Buffer.from(keys, "latin1"), stdio: ["pipe", "ignore", "pipe"] });
    const bytes = fs.readFileSync(file);
    assert.strictEqual(bytes.length, 4 * kPictureBytes);
    return bytes.toString("base64");
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Waits until the canvas equals one of the pictures pixel for pixel; the screens held against it
// stand until the next key. Throws with the nearest picture's first differing cell.
async function waitForPicture(page, pictures, what, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const result = await page.evaluate((base64, size) => {
      const frames = Module.lurutinFrames;
      const canvas = document.getElementById("screen").getContext("2d").getImageData(0, 0, 640, 400).data;
      const expected = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      let nearest = { differing: Infinity };
      for (let phase = 0; phase < 4; ++phase) {
        let differing = 0;
        let first = -1;
        for (let i = 0; i < size; ++i) {
          if (canvas[i] !== expected[phase * size + i]) {
            if (first < 0) first = i;
            ++differing;
          }
        }
        if (differing < nearest.differing) nearest = { phase, differing, first, frames };
      }
      return nearest;
    }, pictures, kPictureBytes);
    if (result.differing === 0) return result.phase;
    if (Date.now() > deadline) {
      const pixel = result.first / 4;
      const cell = "row " + (Math.floor(pixel / 640 / 8) + 1) + ", column " + (Math.floor((pixel % 640) / 8) + 1);
      throw new Error(what + ": " + result.differing + " bytes differ from the window's picture (phase " +
                      result.phase + "), the first at " + cell + "; the canvas shows:\n" +
                      screenText(await readScreen(page)));
    }
    // Counted with the pixels compared: a frame drawn since is not waited for in vain.
    await page.waitForFunction((seen) => Module.lurutinFrames !== seen,
                               { timeout: Math.max(1, deadline - Date.now()), polling: 20 }, result.frames)
      .catch(() => {});
  }
}

// Sessions of steps, each from a page just opened: the keys the page gets, what shows they took
// effect, and the keys that bring the window's drawing to the same screen (the keys after the
// menu typed once it waits for them).
const kSessions = [
  [
    { what: "the menu", keys: async () => {}, shown: shows("*** LURUTIN ***"), script: "" },
    { what: "the editor with three notes",
      keys: async (page) => { await startEditor(page); await type(page, "cde"); },
      shown: shows(notesLeft(596)), script: "<wait>1cde" },
    { what: "the highlight after a pass", keys: (page) => type(page, "q"),
      shown: (s) => s.rows[0].startsWith("T125 C4   D4   E4"), script: "<wait>1cdeq" },
  ],
  [
    { what: "the save dialogue with \u00e4 and \u00f6 typed, its cursor blinking",
      keys: async (page) => {
        await startEditor(page);
        await type(page, "2");
        await waitForScreen(page, shows("Anna tiedoston nimi:"), "the name prompt");
        await type(page, "k\u00e4\u00f6");
      },
      shown: shows("Anna tiedoston nimi: k\x84\x94"), script: "<wait>1<wait>2k\x84\x94" },
  ],
];

test("the canvas draws every pixel of a screen as the window does", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  for (const steps of kSessions) {
    const page = await openPage(browser);
    await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
    for (const step of steps) {
      await step.keys(page);
      await waitForScreen(page, step.shown, step.what);
      await waitForPicture(page, windowPictures(step.script), step.what);
    }
    assert.deepStrictEqual(page.lurutinErrors, []);
    await page.close();
  }
});

test("a key without a role in a line input flashes the picture in reverse colours, then puts it back", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  await startEditor(page);
  await type(page, "2");
  await waitForScreen(page, shows("Anna tiedoston nimi:"), "the name prompt");
  await type(page, "k");
  const before = await waitForScreen(page, shows("Anna tiedoston nimi: k"), "the name typed");
  // Every picture drawn from now on is kept, the one on the canvas first.
  await page.evaluate(() => {
    const context = document.getElementById("screen").getContext("2d");
    window.lurutinDrawn = [context.getImageData(0, 0, 640, 400).data];
    const draw = Module.lurutinDraw;
    Module.lurutinDraw = (image) => { window.lurutinDrawn.push(Uint8ClampedArray.from(image.data)); draw(image); };
  });
  // Up and down have no role in a line: each beeps, the second while the first flash shows.
  await press(page, "ArrowUp");
  await press(page, "ArrowDown");
  await page.waitForFunction(() => Module.lurutinFlashes === 2 && !Module.lurutinFlashing, { timeout: 20000 });
  const flash = await page.evaluate(() => {
    const drawn = window.lurutinDrawn;
    // The bottom right cell stays blank: black on the screen, white in reverse.
    const reversed = (picture) => picture[picture.length - 4] === 255;
    const flashes = drawn.filter(reversed);
    const plain = drawn.filter((picture) => !reversed(picture));
    // How a flashed picture differs from the nearest plain one once reversed back: at most the
    // cursor's underline, which blinks on by itself.
    const differences = flashes.map((flashed) => Math.min(...plain.map((picture) => {
      let differing = 0;
      for (let i = 0; i < picture.length; i += 4) {
        for (let c = 0; c < 3; ++c) if ((flashed[i + c] ^ 255) !== picture[i + c]) { ++differing; break; }
      }
      return differing;
    })));
    return { flashed: flashes.length, differences, lastReversed: reversed(drawn[drawn.length - 1]) };
  });
  assert.ok(flash.flashed >= 1, "no picture in reverse colours was drawn");
  assert.ok(flash.differences.every((d) => d <= 16), "a flashed picture is not the screen reversed: " + flash.differences);
  assert.strictEqual(flash.lastReversed, false);
  // The picture and the line are back as they were, and the line takes keys again.
  assert.strictEqual(screenText(await readScreen(page)), screenText(before));
  await type(page, "x");
  await waitForScreen(page, shows("Anna tiedoston nimi: kx"), "the line typed on");
  assert.deepStrictEqual(page.lurutinErrors, []);
});
