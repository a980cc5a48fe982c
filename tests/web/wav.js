"use strict";

// The samples of a WAV file's data chunk.
function wavSamples(bytes) {
  let at = 12;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString("latin1", at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === "data") {
      const samples = new Int16Array(size / 2);
      for (let i = 0; i < samples.length; ++i) samples[i] = bytes.readInt16LE(at + 8 + i * 2);
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  throw new Error("no data chunk");
}

module.exports = { wavSamples };
