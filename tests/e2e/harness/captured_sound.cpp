/*
 * Turns a raw recording into tones that tests can compare. The samples are read whole, split
 * wherever the sound stays quiet long enough, and each stretch then gets its frequency from its
 * zero crossings. Expected spans in clock ticks are converted to samples, the unit in which tones
 * are measured.
 */
#include "captured_sound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

std::vector<int16_t> ReadCapturedSamples(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<int16_t> samples;
  int16_t sample;
  while (file.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  return samples;
}

std::vector<CapturedTone> FindTones(const std::vector<int16_t>& samples, int sample_rate_hz) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
  // Relative to the loudest sample, so the volume does not matter: with a peak of 8000, 1000 and
  // below is quiet.
  const int quiet_level = peak / 8;
  const std::size_t min_silence = sample_rate_hz / 1000;
  std::vector<CapturedTone> tones;
  std::size_t tone_start = 0;
  std::size_t quiet_start = 0;
  bool in_tone = false;
  // One step past the last sample, so that a tone still sounding at the end is closed too.
  for (std::size_t i = 0; i <= samples.size(); ++i) {
    const bool quiet = i == samples.size() || std::abs(int{samples[i]}) <= quiet_level;
    if (!quiet) {
      if (!in_tone) tone_start = i;
      in_tone = true;
      quiet_start = i + 1;
      continue;
    }
    const bool silence = i + 1 - quiet_start >= min_silence || i == samples.size();
    if (in_tone && silence) {
      tones.push_back({tone_start, quiet_start - tone_start, 0});
      in_tone = false;
    }
  }
  // From the first zero crossing to the last: whole half periods, whatever the phase.
  for (CapturedTone& tone : tones) {
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t k = tone.start + 1; k < tone.start + tone.length; ++k) {
      if ((samples[k - 1] < 0) == (samples[k] < 0)) continue;
      if (crossings++ == 0) first = k;
      last = k;
    }
    if (crossings > 1) {
      tone.frequency_hz = (crossings - 1) / 2.0 / (double(last - first) / sample_rate_hz);
    }
  }
  return tones;
}

std::size_t TicksToSamples(int ticks, int sample_rate_hz) {
  // Rounded, not cut off: 10 ticks at 48000 Hz are 823.88 samples, which gives 824.
  return static_cast<std::size_t>(std::llround(ticks * 2048.0 * sample_rate_hz / 1193180.0));
}
