#pragma once

// What a listener notices in captured sound against the same song rendered without a break: dips
// (the level falls towards zero and comes back where the song joins two sounds) and silences let
// in, each found in the samples themselves, by level and by length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Signed 16-bit mono samples in the machine's byte order, as SDL's disk driver writes them.
std::vector<int16_t> ReadRawSamples(const std::string& path);

// The samples from the first sound to the last.
std::vector<int16_t> FromFirstToLastSound(std::vector<int16_t> samples);

// A run of samples below half the peak level, long enough not to be an edge of the square wave.
struct QuietStretch {
  size_t start = 0;   // sample
  size_t length = 0;  // samples
  size_t silent = 0;  // the longest run of exact zeros in it
};
std::vector<QuietStretch> QuietStretches(const std::vector<int16_t>& samples);

struct SoundFlaws {
  int dips = 0;               // quiet stretches without a silence, where the song has none
  int silences = 0;           // silences where the song has none, or longer than its own
  size_t silent_samples = 0;  // how much silence those let in
  int missing = 0;            // quiet stretches of the song not heard at all
  std::string first;          // the first flaw, described; empty when there is none
  bool None() const { return dips == 0 && silences == 0 && missing == 0; }
};
// Both trimmed to their sound first.
SoundFlaws FindFlaws(const std::vector<int16_t>& captured, const std::vector<int16_t>& ideal);
