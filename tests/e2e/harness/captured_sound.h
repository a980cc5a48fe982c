#pragma once

// Sound the program played through SDL's disk driver: the raw samples (signed 16-bit, mono) and
// the tones found in them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

std::vector<int16_t> ReadCapturedSamples(const std::filesystem::path& path);

struct CapturedTone {
  std::size_t start;   // sample
  std::size_t length;  // samples
  double frequency_hz;
};

// Silence is at least a millisecond of samples near zero (a square wave passes zero in a few);
// a tone is whatever lies between two silences.
std::vector<CapturedTone> FindTones(const std::vector<int16_t>& samples, int sample_rate_hz);

// Samples in a span of ticks of the 1193180 / 2048 Hz clock.
std::size_t TicksToSamples(int ticks, int sample_rate_hz);
