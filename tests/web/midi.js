"use strict";

// The notes of a one-track MIDI file, in its own ticks ({ key, start, end } in the order they
// start), and the tick its track ends on.
function midiNotes(bytes) {
  let at = 14;
  while (bytes.toString("latin1", at, at + 4) !== "MTrk") at += 8 + bytes.readUInt32BE(at + 4);
  const end = at + 8 + bytes.readUInt32BE(at + 4);
  at += 8;
  const readLength = () => {
    let value = 0;
    for (;;) {
      const byte = bytes[at++];
      value = value * 128 + (byte & 0x7f);
      if (byte < 0x80) return value;
    }
  };
  const notes = [];
  const sounding = new Map();
  let tick = 0;
  let status = 0;
  let endTick = 0;
  while (at < end) {
    tick += readLength();
    if (bytes[at] & 0x80) status = bytes[at++];
    if (status === 0xff) {
      if (bytes[at++] === 0x2f) endTick = tick;
      const length = readLength();
      at += length;
      continue;
    }
    // Program and pressure changes carry one byte, the other channel events two.
    const [key, velocity] = [bytes[at], bytes[at + 1]];
    at += (status & 0xe0) === 0xc0 ? 1 : 2;
    if ((status & 0xf0) === 0x90 && velocity > 0) {
      const note = { key, start: tick, end: tick };
      notes.push(note);
      sounding.set(key, note);
    } else if ((status & 0xe0) === 0x80) {
      sounding.get(key).end = tick;
      sounding.delete(key);
    }
  }
  return { notes, endTick };
}

module.exports = { midiNotes };
