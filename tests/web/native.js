// The terminal program's own exports, to hold the page's against.
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { kRoot } = require("./browser");

const kBinary = process.env.LURUTIN_BINARY || path.join(kRoot, "build/lurutin");

// The bytes `lurutin --wav` or `lurutin --midi` writes for a song file of these bytes.
function nativeExport(option, songBytes, extra = []) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "lurutin-native-"));
  try {
    const song = path.join(folder, "laulu.mus");
    const out = path.join(folder, option === "--wav" ? "laulu.wav" : "laulu.mid");
    fs.writeFileSync(song, songBytes);
    execFileSync(kBinary, [option, out, ...extra, song], { stdio: ["ignore", "ignore", "pipe"] });
    return fs.readFileSync(out);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

module.exports = { nativeExport, kBinary };
