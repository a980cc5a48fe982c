// The menu, the help page and the editor on the canvas, through the page's key events.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const http = require("http");
const path = require("path");
const { freshContext, closeSharedBrowser, openPage, readScreen, waitForScreen, screenText, shows, press, type, notesLeft,
        startEditor, kPage } = require("./browser");
test.after(closeSharedBrowser);

const kVgaGreen = 0x00aa00;

test("the canvas shows the menu, the help page and the editor, and keys reach the program", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);

  const menu = await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  assert.match(menu.rows[1], /^\s+\*\*\* LURUTIN \*\*\*/, screenText(menu));
  assert.ok(menu.rows.some((row) => row.startsWith("1. Aloita musiikin tekeminen")), screenText(menu));
  assert.strictEqual(await page.title(), "Lurutin");
  // The canvas keeps one pixel a text-mode pixel, and has the focus the keys need.
  assert.deepStrictEqual(await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    return [canvas.width, canvas.height, document.activeElement === canvas];
  }), [640, 400, true]);

  await type(page, "2");
  await waitForScreen(page, shows("A-G ..... Soittaa nuotteja"), "the help page");
  await press(page, "Escape");
  await waitForScreen(page, shows("4. Lopeta"), "the menu after the help page");

  await type(page, "1");
  const editor = await waitForScreen(page, shows(notesLeft(599)), "the editor");
  assert.strictEqual(editor.rows[0].trimEnd(), "T125");
  assert.strictEqual(editor.colours[0][0].ink, kVgaGreen);
  // Octave steps, typed notes and the backspace that takes the last one off again.
  await type(page, "+-c");
  await waitForScreen(page, (s) => s.rows[0].startsWith("T125 >    <    C") &&
                                    s.rows.some((row) => row.includes(notesLeft(596))), "three cells");
  await press(page, "Backspace");
  const back = await waitForScreen(page, (s) => s.rows[0].trimEnd() === "T125 >    <",
                                   "the note taken off");
  assert.ok(back.rows.some((row) => row.includes(notesLeft(597))), screenText(back));
  assert.deepStrictEqual(page.lurutinErrors, []);
});

test("keys the program uses do not act on the page; the browser's reload, find, zoom and history keys do", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  // Whether the browser's default action was kept from each key, as the page's handlers left it.
  const cases = [
    ["Backspace", "Backspace", {}, true], ["Tab", "Tab", {}, true], ["F1", "F1", {}, true],
    ["ArrowDown", "ArrowDown", {}, true], ["Shift", "ShiftLeft", { shiftKey: true }, true],
    ["h", "KeyH", { ctrlKey: true }, true], ["c", "KeyC", { ctrlKey: true }, true],
    ["F5", "F5", {}, false], ["F5", "F5", { ctrlKey: true }, false], ["r", "KeyR", { ctrlKey: true }, false],
    ["R", "KeyR", { ctrlKey: true, shiftKey: true }, false], ["f", "KeyF", { ctrlKey: true }, false],
    ["l", "KeyL", { ctrlKey: true }, false], ["p", "KeyP", { ctrlKey: true }, false],
    ["s", "KeyS", { ctrlKey: true }, false], ["d", "KeyD", { ctrlKey: true }, false],
    ["d", "KeyD", { altKey: true }, false], ["ArrowLeft", "ArrowLeft", { altKey: true }, false],
    ["ArrowRight", "ArrowRight", { altKey: true }, false], ["-", "Minus", { ctrlKey: true }, false],
    ["+", "Minus", { ctrlKey: true }, false], ["=", "Equal", { ctrlKey: true }, false],
    ["0", "Digit0", { ctrlKey: true }, false], ["F11", "F11", {}, false], ["F12", "F12", {}, false],
  ];
  const prevented = await page.evaluate((cases) => {
    const canvas = document.getElementById("screen");
    return cases.map(([key, code, modifiers]) => {
      const event = new KeyboardEvent("keydown", { key, code, cancelable: true, bubbles: true, ...modifiers });
      canvas.dispatchEvent(event);
      return event.defaultPrevented;
    });
  }, cases);
  const name = ([key, , modifiers]) => Object.keys(modifiers).map((m) => m.replace("Key", "+")).join("") + key;
  assert.deepStrictEqual(cases.map((c, i) => name(c) + ":" + prevented[i]),
                         cases.map((c) => name(c) + ":" + c[3]));
  // None of the browser's keys reached the program: the menu is still there.
  assert.ok(shows("1. Aloita musiikin tekeminen")(await readScreen(page)));
});

test("the page draws only on a change and for the cursor's blink", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  const frames = () => page.evaluate(() => Module.lurutinFrames);
  // The menu shows no cursor and nothing blinks: a second goes by without a frame.
  const menuFrames = await frames();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.strictEqual(await frames(), menuFrames);
  // The save dialogue's cursor blinks: frames come by themselves, each picture with the cursor
  // drawn or not, in turn.
  await type(page, "12");
  await waitForScreen(page, shows("Anna tiedoston nimi:"), "the name prompt");
  // The picture as its lit pixels of row 1's bottom two pixel rows, where the cursor is drawn.
  const cursorRows = () => page.evaluate(() => {
    const pixels = document.getElementById("screen").getContext("2d").getImageData(0, 6, 640, 2).data;
    let lit = "";
    for (let i = 0; i < pixels.length; i += 4) lit += pixels[i + 1] > 0 ? "1" : "0";
    return lit;
  });
  const text = screenText(await readScreen(page));
  const seen = new Set();
  const started = await frames();
  for (let i = 0; i < 40 && seen.size < 2; ++i) {
    await page.waitForFunction((n) => Module.lurutinFrames > n, { timeout: 20000 }, await frames());
    seen.add(await cursorRows());
  }
  assert.ok((await frames()) > started);
  assert.strictEqual(seen.size, 2, "the cursor's rows never changed with the frames");
  assert.strictEqual(screenText(await readScreen(page)), text);
});

test("served by a plain static web server, with no special headers, the page works as from disk", async (t) => {
  const server = http.createServer((request, response) => {
    if (request.url !== "/" + path.basename(kPage)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": "text/html" });
    fs.createReadStream(kPage).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  t.after(() => server.close());
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser, "",
                              "http://127.0.0.1:" + server.address().port + "/" + path.basename(kPage));
  await startEditor(page);
  await type(page, "cd");
  await waitForScreen(page, shows(notesLeft(597)), "two notes");
  assert.deepStrictEqual(page.lurutinErrors, []);
});
