// The page for every user: touch keys on a phone's screen both ways round, the keyboard's way to
// the page's controls and back, full screen, no request beyond the page, the screen as text for
// assistive technology, and the song in the address.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const http = require("http");
const path = require("path");
const { freshContext, closeSharedBrowser, openPage, readScreen, waitForScreen, screenText, shows, press, type, notesLeft,
        startEditor, kRoot, kPage, kPageUrl, kFirefox } = require("./browser");
test.after(closeSharedBrowser);

const kVgaRed = 0xaa0000;

// A phone's viewport; Firefox's WebDriver has no touch emulation, its taps are touch all the same.
async function phonePage(browser, width, height) {
  const page = await browser.newPage();
  page.lurutinErrors = [];
  page.on("pageerror", (error) => page.lurutinErrors.push(String(error)));
  await page.setViewport(kFirefox ? { width, height } : { width, height, hasTouch: true, isMobile: true });
  await page.goto(kPageUrl);
  await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  return page;
}

// A finger's tap at x, y. Firefox refuses the touch properties puppeteer's touchscreen sends
// (width, pressure, angle), so there the bare WebDriver BiDi action taps.
async function touchTap(page, x, y) {
  if (!kFirefox) {
    await page.touchscreen.tap(x, y);
    return;
  }
  await page.mainFrame().browsingContext.performActions([{
    type: "pointer", id: "finger", parameters: { pointerType: "touch" },
    actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y) }, { type: "pointerDown", button: 0 },
              { type: "pointerUp", button: 0 }],
  }]);
}

async function tapElement(page, handle) {
  const box = await handle.boundingBox();
  await touchTap(page, box.x + box.width / 2, box.y + box.height / 2);
}

// Taps the touch key with `label` in the middle, once it is shown.
async function tap(page, label) {
  const handle = await page.waitForFunction((label) => Array.from(document.querySelectorAll("#touch-keys button"))
      .find((button) => button.firstChild.textContent === label && button.getClientRects().length > 0),
                                            { timeout: 20000 }, label);
  await tapElement(page, handle);
}

// Text as a phone's own keyboard inserts it: no key events, only the insertion.
async function insertText(page, text) {
  if (kFirefox) {
    for (const character of text) await page.keyboard.sendCharacter(character);
  } else {
    const session = await page.createCDPSession();
    await session.send("Input.insertText", { text });
    await session.detach();
  }
}

const cp437 = (text) => text.replace(/\u00e4/g, "\x84").replace(/\u00f6/g, "\x94");

const rect = (page, selector) => page.$eval(selector, (element) => {
  const { left, top, right, bottom, width, height } = element.getBoundingClientRect();
  return { left, top, right, bottom, width, height };
});

test("on a phone both ways round the touch keys compose, play, save under a typed name and open it again", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const cases = [{ width: 390, height: 844, name: "portrait", song: "s\u00e4" },
                 { width: 844, height: 390, name: "landscape", song: "\u00f6" }];
  for (const { width, height, name, song } of cases) {
    const page = await phonePage(browser, width, height);
    await waitForScreen(page, shows("*** LURUTIN ***"), name + ": the menu");
    await tap(page, "1");
    await waitForScreen(page, shows(notesLeft(599)), name + ": the editor");
    // Below the screen when upright, beside it on its side; the screen as wide or as tall as the
    // page leaves it, every key at least 44 pixels each way.
    const screen = await rect(page, "#screen");
    const keys = await rect(page, "#touch-keys");
    if (width < height) {
      assert.ok(keys.top >= screen.bottom - 1, name + ": keys at " + keys.top + ", screen ends at " + screen.bottom);
      assert.ok(screen.width >= width - 2, name + ": the screen is " + screen.width + " wide");
    } else {
      assert.ok(keys.left >= screen.right - 1, name + ": keys at " + keys.left + ", screen ends at " + screen.right);
      assert.ok(screen.height >= height * 0.6, name + ": the screen is " + screen.height + " high");
    }
    assert.ok(Math.abs(screen.width / screen.height - 4 / 3) < 0.01, name + ": " + screen.width + " x " + screen.height);
    const small = await page.$$eval("#touch-keys button", (buttons) => buttons
        .map((b) => b.getBoundingClientRect()).filter((r) => r.width < 44 || r.height < 44).length);
    assert.strictEqual(small, 0, name + ": keys smaller than 44 px");

    for (const label of ["C", "+", "D", "#", "."]) await tap(page, label);
    await waitForScreen(page, (s) => s.rows[0].trimEnd() === "T125 C4   >    D#4.", name + ": the song");
    await tap(page, "Q");
    await waitForScreen(page, (s) => s.colours[0].some((c) => c.ink === kVgaRed), name + ": playback");
    await tap(page, "\u21b5");  // any key stops it
    await waitForScreen(page, (s) => shows("4. Lopeta")(s) && s.colours[0].every((c) => c.ink !== kVgaRed),
                        name + ": the editor again");

    await tap(page, "2");
    await waitForScreen(page, shows("Anna tiedoston nimi:"), name + ": the name prompt");
    const field = await page.waitForSelector("#typing", { visible: true, timeout: 20000 });
    await tapElement(page, field);
    await page.waitForFunction(() => document.activeElement === document.getElementById("typing"), { timeout: 20000 });
    await insertText(page, song);
    await waitForScreen(page, shows("Anna tiedoston nimi: " + cp437(song)), name + ": the typed name");
    assert.strictEqual(await page.$eval("#typing", (input) => input.value), "", name + ": the field keeps nothing");
    await tap(page, "\u21b5");
    await waitForScreen(page, shows("3) .txt"), name + ": the kinds");
    await tap(page, "1");
    await waitForScreen(page, shows("Kappale tallennettu"), name + ": the confirmation");
    await tap(page, "\u21b5");
    await waitForScreen(page, shows(notesLeft(596)), name + ": the editor after the save");

    // A new song, and the saved one opened over it.
    await tap(page, "\u232b");
    await waitForScreen(page, shows(notesLeft(597)), name + ": a cell less");
    await tap(page, "3");
    await waitForScreen(page, shows("Anna tiedoston nimi:"), name + ": the open prompt");
    const openField = await page.waitForSelector("#typing", { visible: true, timeout: 20000 });
    await tapElement(page, openField);
    await insertText(page, song);
    await tap(page, "\u21b5");
    await waitForScreen(page, shows("3) .txt"), name + ": the kinds to open");
    await tap(page, "1");
    await waitForScreen(page, shows("avattu"), name + ": the file opened");
    await tap(page, "\u21b5");
    await waitForScreen(page, (s) => s.rows[0].trimEnd() === "T125 C4   >    D#4." && shows(notesLeft(596))(s),
                        name + ": the saved song");
    // Nothing of the page scrolled while it was pressed.
    assert.deepStrictEqual(await page.evaluate(() => [scrollX, scrollY,
      document.scrollingElement.scrollHeight <= innerHeight]), [0, 0, true], name);
    assert.deepStrictEqual(page.lurutinErrors, []);
    await page.close();
  }
});

test("what the phone's keyboard composes reaches the line once, when committed", async (t) => {
  if (kFirefox) {
    t.skip("puppeteer's WebDriver BiDi has no input method to compose with");
    return;
  }
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await phonePage(browser, 390, 844);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  await tap(page, "1");
  await waitForScreen(page, shows(notesLeft(599)), "the editor");
  await tap(page, "2");
  const prompt = "Anna tiedoston nimi: ";
  await waitForScreen(page, shows(prompt), "the name prompt");
  await tapElement(page, await page.waitForSelector("#typing", { visible: true, timeout: 20000 }));
  const session = await page.createCDPSession();
  const typed = (text) => (s) => s.rows.some((row) => row.trimEnd() === (prompt + text).trimEnd());
  // Composing shows nothing on the screen yet; the committed letter comes once, not the letters
  // composed on the way.
  await session.send("Input.imeSetComposition", { text: "a", selectionStart: 1, selectionEnd: 1 });
  await session.send("Input.imeSetComposition", { text: "\u00e4", selectionStart: 1, selectionEnd: 1 });
  assert.ok(typed("")(await readScreen(page)), screenText(await readScreen(page)));
  await session.send("Input.insertText", { text: "\u00e4" });
  await waitForScreen(page, typed("\x84"), "the committed \u00e4");
  await session.send("Input.imeSetComposition", { text: "o", selectionStart: 1, selectionEnd: 1 });
  await session.send("Input.insertText", { text: "\u00f6" });
  await waitForScreen(page, typed("\x84\x94"), "the committed \u00f6");
  assert.strictEqual(await page.$eval("#typing", (input) => input.value), "");
  // Enter and Backspace from the phone's keyboard, as their key events.
  await press(page, "Backspace");
  await waitForScreen(page, typed("\x84"), "a letter taken back");
  await press(page, "Enter", "\r");
  await waitForScreen(page, shows("3) .txt"), "the kinds");
  assert.deepStrictEqual(page.lurutinErrors, []);
});

test("the touch keys work by mouse, go when a key is typed on a device without touch and come back on touch", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  const hidden = () => page.$eval("#touch-keys", (keys) => keys.hidden);
  assert.strictEqual(await hidden(), false);
  await page.click('#touch-keys button[data-key="1"]');
  await waitForScreen(page, shows(notesLeft(599)), "the editor");
  await page.click('#touch-keys button[data-key="g"]');
  await waitForScreen(page, shows(notesLeft(598)), "a note by click");
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), "screen");
  await type(page, "a");
  await waitForScreen(page, shows(notesLeft(597)), "a note by key");
  assert.strictEqual(await hidden(), true);
  const screen = await rect(page, "#screen");
  await touchTap(page, screen.left + 10, screen.top + 10);
  await page.waitForFunction(() => !document.getElementById("touch-keys").hidden, { timeout: 20000 });
});

test("keys reach the program after a click on the letterbox, the button bar or a cancelled chooser, and F6 leads to every control and back", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await page.setViewport({ width: 1000, height: 600 });
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  const cue = () => page.$eval("#keys-cue", (c) => c.textContent);
  const kHasKeys = "Ruutu ottaa n\u00e4pp\u00e4imet.";
  // Into the help page and back out with a key, after each way the focus may have gone.
  const reachesProgram = async (what) => {
    await type(page, "2");
    await waitForScreen(page, shows("A-G ..... Soittaa nuotteja"), what + ": the help page");
    await press(page, "Escape");
    await waitForScreen(page, shows("4. Lopeta"), what + ": the menu again");
    assert.strictEqual(await cue(), kHasKeys, what);
  };
  const picture = await rect(page, "#picture");
  const screen = await rect(page, "#screen");
  // Beside the screen or above it, whichever the page leaves.
  if (screen.left - picture.left > 10) await page.mouse.click(picture.left + 5, picture.top + picture.height / 2);
  else await page.mouse.click(picture.left + picture.width / 2, picture.top + 5);
  assert.ok(screen.left - picture.left > 10 || screen.top - picture.top > 10, "no letterbox to click");
  await reachesProgram("a click on the letterbox");
  const bar = await rect(page, "#controls");
  await page.mouse.click(bar.right - 3, bar.bottom - 3);
  await reachesProgram("a click on the button bar");
  if (kFirefox) {
    t.diagnostic("puppeteer's WebDriver BiDi has no file chooser to cancel (waitForFileChooser is unsupported): that case is Chromium's");
  } else {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open-button")]);
    await chooser.cancel();
    await reachesProgram("a cancelled chooser");
  }

  // F6 to the first control, Tab along the bar, Enter works the control, F6 back to the screen.
  await page.focus("#screen");
  await press(page, "F6");
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), "open-button");
  assert.notStrictEqual(await cue(), kHasKeys);
  const reached = [];
  for (let i = 0; i < 7; ++i) {
    reached.push(await page.evaluate(() => document.activeElement.id));
    await press(page, "Tab");
  }
  assert.deepStrictEqual(reached, ["open-button", "save-mus", "save-txt", "save-bas", "save-wav", "save-midi", "share"]);
  await page.focus("#share");
  await press(page, "Enter", "\r");
  await page.waitForFunction(() => document.getElementById("message").textContent === "Ei kappaletta jaettavaksi.",
                             { timeout: 20000 });
  await press(page, "F6");
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), "screen");
  await reachesProgram("F6 back");
  // Every control has a Finnish name of its own.
  const unnamed = await page.$$eval("button, input:not([type=file])", (elements) => elements
      .filter((e) => !(e.getAttribute("aria-label") || e.textContent).trim()).map((e) => e.id));
  assert.deepStrictEqual(unnamed, []);
});

test("full screen shows the 4:3 picture and the touch keys letterboxed in black", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 20000 });
  const shown = await page.evaluate(() => {
    const box = document.fullscreenElement.getBoundingClientRect();
    const screen = document.getElementById("screen").getBoundingClientRect();
    const picture = document.getElementById("picture").getBoundingClientRect();
    return { full: [box.width, box.height, innerWidth, innerHeight], screen: [screen.width, screen.height],
             picture: [picture.width, picture.height],
             background: getComputedStyle(document.fullscreenElement).backgroundColor,
             keys: document.fullscreenElement.contains(document.getElementById("touch-keys")) };
  });
  assert.deepStrictEqual(shown.full.slice(0, 2), shown.full.slice(2), "the box fills the screen");
  const [width, height] = shown.screen;
  assert.ok(Math.abs(width / height - 4 / 3) < 0.01, "the picture is " + width + " x " + height);
  // As large as the room beside the touch keys allows.
  assert.ok(Math.abs(width - shown.picture[0]) < 1 || Math.abs(height - shown.picture[1]) < 1,
            "the picture, " + width + " x " + height + ", touches no edge of its box, " + shown.picture);
  assert.strictEqual(shown.background, "rgb(0, 0, 0)");
  assert.ok(shown.keys, "the touch keys are left out of full screen");
  await page.evaluate(() => document.exitFullscreen());
});

test("served over http the page asks for nothing but itself and its own files, its icon the program's own", async (t) => {
  const requested = [];
  const server = http.createServer((request, response) => {
    requested.push(request.url);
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
  const page = await openPage(browser, "", "http://127.0.0.1:" + server.address().port + "/" + path.basename(kPage));
  await startEditor(page);
  await type(page, "c");
  await waitForScreen(page, shows(notesLeft(598)), "a note");
  // The icon is fetched, if at all, once the page has loaded: a frame and a while later nothing more came.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 500))));
  // Besides the page, only what `make web` writes beside it for installing it: its manifest and
  // service worker (here refused), never a /favicon.ico or anything of anyone else's.
  const own = new Set(["/" + path.basename(kPage), "/lurutin.webmanifest", "/lurutin-sw.js"]);
  assert.strictEqual(requested[0], "/" + path.basename(kPage));
  assert.deepStrictEqual(requested.filter((url) => !own.has(url)), []);
  const icon = await page.$eval('link[rel="icon"]', (link) => link.href);
  const png = fs.readFileSync(path.join(kRoot, "data/icons/hicolor/32x32/apps/lurutin.png"));
  assert.strictEqual(icon, "data:image/png;base64," + png.toString("base64"));
});

test("the screen's text is there for assistive technology, row by row, and not announced", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  const textCopy = () => page.$$eval("#screen-text > div", (rows) => rows.map((row) => row.textContent));
  // The copy holds what the pixels show, in the program's characters.
  const agrees = async (what) => {
    const screen = await readScreen(page);
    const shown = screen.rows.map((row) => Buffer.from(row.trimEnd(), "latin1"));
    const copy = (await textCopy()).map((row) => Buffer.from(cp437(row), "latin1"));
    assert.deepStrictEqual(copy.map(String), shown.map(String), what + "\n" + screenText(screen));
  };
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  await agrees("the menu");
  await type(page, "1cde");
  await waitForScreen(page, shows(notesLeft(596)), "the editor");
  await agrees("the editor");
  assert.strictEqual(await page.$eval("#screen-text", (e) => e.getAttribute("aria-live") || "off"), "off");
  if (kFirefox) {
    t.diagnostic("Firefox offers no DevTools accessibility tree: the tree's check is Chromium's");
    return;
  }
  await press(page, "4");
  await page.waitForFunction(() => Module.lurutinEnded, { timeout: 20000 });
  await page.click("#restart");
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu again");
  const session = await page.createCDPSession();
  const { nodes } = await session.send("Accessibility.getFullAXTree");
  const names = nodes.map((node) => node.name && node.name.value).filter(Boolean);
  for (const row of ["*** LURUTIN ***", "1. Aloita musiikin tekeminen", "2. Ohjeet", "3. Kiitokset", "4. Lopeta"]) {
    assert.ok(names.some((name) => name.includes(row)), row + " is not in the tree");
  }
  assert.ok(names.includes("Lurutinin ruutu"), "the screen has no name");
  assert.ok(names.includes("Aloita (1)"), "the touch keys have no Finnish names");
});

test("the address follows the song without a history entry per key, and opens it", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await openPage(browser);
  const entries = await page.evaluate(() => history.length);
  await startEditor(page);
  await type(page, "ga+b");
  const song = "T125 G4   A4   >    B4   ";
  await waitForScreen(page, (s) => s.rows[0].trimEnd() === song.trimEnd(), "the song");
  const address = await page.waitForFunction((song) => location.hash === "#laulu=" + song.replace(/ /g, "%20") &&
                                              location.href, { timeout: 20000 }, song.replace(">", "%3E"));
  assert.strictEqual(await page.evaluate(() => history.length), entries);
  const context = await browser.createBrowserContext();
  const other = await context.newPage();
  await other.goto(await address.jsonValue());
  await other.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  await waitForScreen(other, (s) => s.rows[0].trimEnd() === song.trimEnd() && shows("4. Lopeta")(s),
                      "the editor with the song from the address");
  await context.close();
  // The program's end takes the song out of the address.
  await type(page, "4");
  await page.waitForFunction(() => Module.lurutinEnded && location.hash === "", { timeout: 20000 });
});

test("a context that has not started three seconds after a gesture counts as no sound", async (t) => {
  const browser = await freshContext();
  t.after(() => browser.close());
  const page = await browser.newPage();
  // As Firefox with no sound device: the context stays suspended and its resume never settles.
  await page.evaluateOnNewDocument(() => {
    const Original = window.AudioContext;
    window.AudioContext = class extends Original {
      constructor(options) { super(options); this.suspend(); }
      resume() { return new Promise(() => {}); }
    };
  });
  await page.goto(kPageUrl);
  await page.waitForFunction(() => window.Module && Module.lurutinFrames > 0, { timeout: 60000 });
  await waitForScreen(page, shows("*** LURUTIN ***"), "the menu");
  assert.strictEqual(await page.title(), "Lurutin");
  await type(page, "1");
  await page.waitForFunction(() => document.title === "Lurutin (ei \u00e4\u00e4nt\u00e4)", { timeout: 20000 });
  assert.strictEqual(await page.$eval("#notice", (n) => n.hidden ? "" : n.textContent),
                     "Selain ei anna \u00e4\u00e4nt\u00e4: kappaleet soivat \u00e4\u00e4nett\u00e4.");
  // Playback goes on, on the silent clock.
  await waitForScreen(page, shows(notesLeft(599)), "the editor");
  await type(page, "cdq");
  await waitForScreen(page, (s) => s.colours[0].some((c) => c.ink === kVgaRed), "playback");
  await waitForScreen(page, (s) => s.colours[0].every((c) => c.ink !== kVgaRed), "the pass over");
});
