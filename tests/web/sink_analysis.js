// Faults in a recording of what a browser played, held against the samples it should have played
// (lurutin --wav of the same song), the recording a sample-exact copy wherever nothing went wrong:
//
// - a gap: silence inside the sound, longer than any the reference has there;
// - a pitch break: a half period, from one zero crossing to the next, that is not one of the
//   reference's (the sound jumped: samples lost, repeated or late);
// - a burst: samples that are neither the reference's where the two are in step, nor, where they
//   are not, the square's levels or an edge between them; bad samples less than 10 ms apart count
//   as one burst.
//
// The two are put in step at their first sounds and again after every fault, on the zero
// crossings: an exact copy crosses zero at the same fraction of a sample, a whole number of
// samples later.
"use strict";

const kTolerance = 1.5;  // in 16-bit steps: what a sink's conversion to and from floats may change
const kSameCrossing = 0.002;  // in samples
const kInStep = 8;  // crossings that must agree to put the two in step again
const kSearchCrossings = 4000;  // how far either way from where the last step pointed
const kEdgeSamples = 2;  // how near a crossing a sample between the levels still belongs to an edge

function silent(value) {
  return Math.abs(value) <= kTolerance;
}

// Zero crossings of `samples` from `from` to `to`, as fractional sample positions, and the runs of
// silence there longer than `longestQuiet` samples.
function crossingsAndGaps(samples, from, to, longestQuiet) {
  const crossings = [];
  const gaps = [];
  let lastSigned = -1;  // the last sample with a sign
  let quietFrom = -1;
  for (let i = from; i < to; ++i) {
    const value = samples[i];
    if (silent(value)) {
      if (quietFrom < 0) quietFrom = i;
      continue;
    }
    if (quietFrom >= 0) {
      if (i - quietFrom > longestQuiet && lastSigned >= 0) {
        gaps.push({ from: quietFrom, to: i });
        lastSigned = -1;  // no crossing spans a gap
      }
      quietFrom = -1;
    }
    if (lastSigned >= 0 && Math.sign(samples[lastSigned]) !== Math.sign(value)) {
      const a = samples[lastSigned];
      // Through the quiet samples between, if any, as a straight line.
      crossings.push({ at: lastSigned + (i - lastSigned) * a / (a - value), segment: gaps.length });
    }
    lastSigned = i;
  }
  return { crossings, gaps };
}

// The longest run of silence inside the reference's sound.
function longestQuietInside(reference) {
  let first = reference.findIndex((value) => !silent(value));
  let last = reference.length - 1;
  while (last > first && silent(reference[last])) --last;
  let longest = 0;
  let run = 0;
  for (let i = first; i <= last; ++i) {
    run = silent(reference[i]) ? run + 1 : 0;
    longest = Math.max(longest, run);
  }
  return longest;
}

// The index of the reference crossing nearest `at`.
function nearestCrossing(crossings, at) {
  let low = 0;
  let high = crossings.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (crossings[middle].at < at) low = middle + 1;
    else high = middle;
  }
  if (low > 0 && Math.abs(crossings[low - 1].at - at) < Math.abs(crossings[low].at - at)) return low - 1;
  return low;
}

// Counts the faults over `seconds` from the recording's first sound. Both are in 16-bit steps.
function countFaults(recorded, reference, rateHz, seconds) {
  const recordedFirst = recorded.findIndex((value) => !silent(value));
  const referenceFirst = reference.findIndex((value) => !silent(value));
  if (recordedFirst < 0) throw new Error("the recording is silent");
  const end = Math.min(recorded.length, recordedFirst + Math.round(seconds * rateHz));
  if (end - recordedFirst < seconds * rateHz * 0.9) {
    throw new Error("the recording holds only " + ((end - recordedFirst) / rateHz).toFixed(2) + " s of sound");
  }
  const longestQuiet = Math.max(8, longestQuietInside(reference));
  const heard = crossingsAndGaps(recorded, recordedFirst, end, longestQuiet);
  const wanted = crossingsAndGaps(reference, referenceFirst, reference.length, reference.length).crossings;
  let peak = 0;
  for (const value of reference) peak = Math.max(peak, Math.abs(value));

  const matches = (k, m, offset) => m >= 0 && m < wanted.length &&
      Math.abs(heard.crossings[k].at - offset - wanted[m].at) < kSameCrossing;
  const sameSamples = (from, to, offset) => {
    for (let x = Math.ceil(from); x < to; ++x) {
      const y = x - offset;
      if (y < 0 || y >= reference.length || Math.abs(recorded[x] - reference[y]) > kTolerance) return false;
    }
    return true;
  };
  // The whole number of samples by which recorded crossing `k` and the next kInStep, in one
  // stretch of sound, follow the reference's from crossing `m` on, if they do, with the same
  // samples between: a wave of the same pitch may cross zero nearly in step a few periods on.
  const stepFrom = (k, m) => {
    if (k + kInStep >= heard.crossings.length) return null;
    const offset = Math.round(heard.crossings[k].at - wanted[m].at);
    for (let i = 0; i <= kInStep; ++i) {
      if (heard.crossings[k + i].segment !== heard.crossings[k].segment || !matches(k + i, m + i, offset)) return null;
    }
    return sameSamples(heard.crossings[k].at, heard.crossings[k + kInStep].at, offset) ? offset : null;
  };
  // Where the recording is in step, the offset from each recorded crossing to the reference's.
  const inStep = new Array(heard.crossings.length).fill(null);
  let offset = recordedFirst - referenceFirst;
  let m = nearestCrossing(wanted, heard.crossings[0]?.at - offset);
  for (let k = 0; k < heard.crossings.length; ++k) {
    if (offset !== null && matches(k, m, offset) &&
        (k === 0 || heard.crossings[k - 1].segment === heard.crossings[k].segment)) {
      inStep[k] = { offset, m };
      ++m;
      continue;
    }
    // Out of step: look for the nearest place of the reference that the next crossings follow.
    const guess = nearestCrossing(wanted, heard.crossings[k].at - (offset ?? recordedFirst - referenceFirst));
    offset = null;
    for (let d = 0; d <= kSearchCrossings && offset === null; ++d) {
      for (const candidate of d === 0 ? [guess] : [guess + d, guess - d]) {
        if (candidate < 0 || candidate >= wanted.length) continue;
        const found = stepFrom(k, candidate);
        if (found !== null) {
          offset = found;
          m = candidate;
          break;
        }
      }
    }
    if (offset !== null) {
      inStep[k] = { offset, m };
      ++m;
    }
  }

  // Half periods: from each crossing to the next in the same stretch of sound.
  const badSamples = [];
  const brokenAt = [];
  const checkSample = (x, stepOffset, nearCrossing) => {
    const value = recorded[x];
    if (stepOffset !== null) {
      const y = x - stepOffset;
      if (y >= 0 && y < reference.length && Math.abs(value - reference[y]) <= kTolerance) return;
      if (y >= 0 && y < reference.length) badSamples.push(x);
      return;
    }
    if (nearCrossing || Math.abs(Math.abs(value) - peak) <= kTolerance || silent(value)) return;
    badSamples.push(x);
  };
  for (let k = 0; k + 1 < heard.crossings.length; ++k) {
    const a = heard.crossings[k];
    const b = heard.crossings[k + 1];
    if (a.segment !== b.segment) continue;
    const good = inStep[k] && inStep[k + 1] && inStep[k].offset === inStep[k + 1].offset &&
                 inStep[k + 1].m === inStep[k].m + 1;
    if (!good) brokenAt.push(Math.floor(a.at));
    for (let x = Math.ceil(a.at); x < b.at; ++x) {
      checkSample(x, good ? inStep[k].offset : null,
                  x - a.at <= kEdgeSamples || b.at - x <= kEdgeSamples);
    }
  }
  const bursts = [];
  for (const x of badSamples) {
    const last = bursts[bursts.length - 1];
    if (last && x - last.to < rateHz / 100) last.to = x;
    else bursts.push({ from: x, to: x });
  }
  const inBurst = (x) => bursts.some((burst) => x >= burst.from - rateHz / 100 && x <= burst.to + rateHz / 100);
  return {
    breaks: brokenAt.filter((x) => !inBurst(x)).length,
    bursts: bursts.length,
    gaps: heard.gaps.length,
  };
}

module.exports = { countFaults };
