// The counting behind the recorded-sound figures, over lurutin --wav's samples of a legato song
// with the faults a late audio path makes put into them.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { countFaults } = require("./sink_analysis");
const { nativeExport } = require("./native");
const { wavSamples } = require("./wav");

const kRate = 48000;
const song = "T200 ML   " + "C32  E32  G32  >    C32  <    G32  E32  ".repeat(12);
const pass = Float64Array.from(wavSamples(nativeExport("--wav", Buffer.from(song + "\r\n", "latin1"))));
const at = (seconds) => Math.round(seconds * kRate);

// The pass as a sink records it: after some silence, with `change` made to it.
function recording(change) {
  const samples = Array.from(pass);
  change(samples);
  return Float64Array.from([...new Array(1234).fill(0), ...samples]);
}

let noise = 12345;
const random = () => (noise = (noise * 1103515245 + 12345) % 2147483648) / 2147483648;

const cases = [
  ["an exact copy", () => {}, { breaks: 0, bursts: 0, gaps: 0 }],
  ["3 ms of silence played in a note, the sound going on after it",
   (s) => s.splice(at(1.01), 0, ...new Array(144).fill(0)), { breaks: 0, bursts: 0, gaps: 1 }],
  ["two such, far apart", (s) => {
    s.splice(at(1.5), 0, ...new Array(200).fill(0));
    s.splice(at(0.5), 0, ...new Array(144).fill(0));
  }, { breaks: 0, bursts: 0, gaps: 2 }],
  ["samples lost", (s) => s.splice(at(1.2), 317), { breaks: 1, bursts: 0, gaps: 0 }],
  ["a buffer played twice", (s) => s.splice(at(1.3), 0, ...s.slice(at(1.3) - 512, at(1.3))),
   { breaks: 1, bursts: 0, gaps: 0 }],
  ["a buffer played late, its place silent", (s) => s.splice(at(0.8), 0, ...new Array(512).fill(0)),
   { breaks: 0, bursts: 0, gaps: 1 }],
  ["noise", (s) => {
    for (let i = at(0.9); i < at(0.9) + 300; ++i) s[i] = Math.round((random() * 2 - 1) * 8192);
  }, { breaks: 0, bursts: 1, gaps: 0 }],
  ["a dip of the level within a note", (s) => {
    for (let i = at(1.7); i < at(1.7) + 72; ++i) s[i] = Math.round(s[i] / 73);
  }, { breaks: 0, bursts: 1, gaps: 0 }],
  ["a click: one sample off", (s) => { s[at(0.6)] += 3000; }, { breaks: 0, bursts: 1, gaps: 0 }],
];

test("the faults of a recording are counted against the samples it should hold", () => {
  for (const [name, change, expected] of cases) {
    assert.deepStrictEqual(countFaults(recording(change), pass, kRate, 2), expected, name);
  }
});

test("only the stretch asked for is counted, and a recording too short for it is refused", () => {
  const late = recording((s) => s.splice(at(2.3), 0, ...new Array(300).fill(0)));
  assert.deepStrictEqual(countFaults(late, pass, kRate, 2), { breaks: 0, bursts: 0, gaps: 0 });
  assert.throws(() => countFaults(late.subarray(0, at(1.5)), pass, kRate, 2), /only 1\.\d\d s/);
  assert.throws(() => countFaults(new Float64Array(at(3)), pass, kRate, 2), /silent/);
});
