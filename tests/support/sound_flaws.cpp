#include "sound_flaws.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// A band-limited edge is below half the level for a sample or two; a ramp for dozens.
constexpr size_t kShortestStretch = 8;
// Where a stretch begins and ends may move by a sample or two with the wave's phase; a tick
// let in moves it by 82 at 48000 Hz.
constexpr int64_t kSlack = 4;

int64_t Signed(size_t value) {
  return static_cast<int64_t>(value);
}

std::string Describe(const char* what, const QuietStretch& stretch) {
  return std::string(what) + " of " + std::to_string(stretch.length) + " samples (" +
         std::to_string(stretch.silent) + " silent) at sample " + std::to_string(stretch.start);
}

}  // namespace

std::vector<int16_t> ReadRawSamples(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
  std::vector<int16_t> samples(bytes.size() / 2);
  std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
  return samples;
}

std::vector<int16_t> FromFirstToLastSound(std::vector<int16_t> samples) {
  samples.erase(samples.begin(),
                std::find_if(samples.begin(), samples.end(), [](int16_t v) { return v != 0; }));
  while (!samples.empty() && samples.back() == 0) samples.pop_back();
  return samples;
}

std::vector<QuietStretch> QuietStretches(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
  std::vector<QuietStretch> stretches;
  QuietStretch current;
  size_t zeros = 0;
  for (size_t i = 0; i <= samples.size(); ++i) {
    const bool quiet = i < samples.size() && 2 * std::abs(int{samples[i]}) < peak;
    if (quiet) {
      if (current.length == 0) current = {i, 0, 0};
      ++current.length;
      zeros = samples[i] == 0 ? zeros + 1 : 0;
      current.silent = std::max(current.silent, zeros);
      continue;
    }
    if (current.length >= kShortestStretch) stretches.push_back(current);
    current = {};
    zeros = 0;
  }
  return stretches;
}

SoundFlaws FindFlaws(const std::vector<int16_t>& captured, const std::vector<int16_t>& ideal) {
  const std::vector<QuietStretch> heard = QuietStretches(captured);
  const std::vector<QuietStretch> meant = QuietStretches(ideal);
  SoundFlaws flaws;
  const auto note = [&](const std::string& text) {
    if (flaws.first.empty()) flaws.first = text;
  };
  // How far the capture runs behind the song, from the silence it let in so far.
  int64_t behind = 0;
  size_t next = 0;  // the song's next stretch
  for (const QuietStretch& h : heard) {
    while (next < meant.size() && Signed(meant[next].start) + behind + kSlack < Signed(h.start)) {
      ++flaws.missing;
      note(Describe("missing: a quiet stretch", meant[next++]));
    }
    const bool in_place = next < meant.size() &&
                          std::abs(Signed(h.start) - Signed(meant[next].start) - behind) <= kSlack;
    if (in_place) {
      const QuietStretch& m = meant[next++];
      const int64_t longer = Signed(h.length) - Signed(m.length);
      if (longer > kSlack && h.silent > m.silent) {
        ++flaws.silences;
        flaws.silent_samples += static_cast<size_t>(longer);
        note(Describe("a silence", h) + " where the song has " + std::to_string(m.silent));
      } else if (std::abs(longer) > kSlack) {
        ++flaws.dips;
        note(Describe("a dip", h) + " where the song has " + std::to_string(m.length));
      }
      // Anchored at the stretch's end, so small differences do not add up.
      behind = Signed(h.start + h.length) - Signed(m.start + m.length);
      continue;
    }
    if (Signed(h.silent) > kSlack) {
      ++flaws.silences;
      flaws.silent_samples += h.silent;
      behind += Signed(h.silent);
      note(Describe("a silence", h) + " where the song joins two sounds");
    } else {
      ++flaws.dips;
      note(Describe("a dip", h) + " where the song joins two sounds");
    }
  }
  for (; next < meant.size(); ++next) {
    ++flaws.missing;
    note(Describe("missing: a quiet stretch", meant[next]));
  }
  return flaws;
}
