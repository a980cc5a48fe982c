// Makes the one self-contained page from what the linker wrote beside it: the program's script
// put in place of the shell's reference to it, the code gzip-compressed as text before it. Also
// writes, for a page served over http(s), the web app manifest and the service worker.
//   node make_page.js PAGE.html SCRIPT.js CODE.wasm SERVICE_WORKER.js ICON_DIR OUT_DIR
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const [shellPage, script, code, serviceWorker, iconDir, outDir] = process.argv.slice(2);
const kIcons = [["256x256/apps/lurutin.png", "lurutin-256.png", "256x256", "image/png"],
                ["scalable/apps/lurutin.svg", "lurutin.svg", "any", "image/svg+xml"]];

function write(name, bytes) {
  const file = path.join(outDir, name);
  fs.writeFileSync(file + ".new", bytes);
  fs.renameSync(file + ".new", file);
}

const page = fs.readFileSync(shellPage, "latin1");
const reference = '<script async type="text/javascript" src="' + path.basename(script) + '"></script>';
if (!page.includes(reference)) throw new Error(shellPage + " has no " + reference);
const source = fs.readFileSync(script, "latin1");
if (/<\/script/i.test(source)) throw new Error(script + " would end its script element early");
const packed = zlib.gzipSync(fs.readFileSync(code), { level: 9 }).toString("base64");
// Read and written byte for byte: the shell is UTF-8, and stays as it is.
write("lurutin.html", Buffer.from(page.replace(reference, () =>
    '<script id="lurutin-code" type="application/octet-stream">' + packed + "</script>\n" +
    "<script>" + source + "</script>"), "latin1"));

for (const [from, to] of kIcons) write(to, fs.readFileSync(path.join(iconDir, from)));
write("lurutin.webmanifest", JSON.stringify({
  name: "Lurutin",
  short_name: "Lurutin",
  lang: "fi",
  start_url: "lurutin.html",
  scope: "./",
  display: "standalone",
  background_color: "#000000",
  theme_color: "#000000",
  icons: kIcons.map(([, to, sizes, type]) => ({ src: to, sizes, type })),
}, null, 2) + "\n");
write("lurutin-sw.js", fs.readFileSync(serviceWorker));
