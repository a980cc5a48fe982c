// The time a sound card's callback leaves the player: the renderer driven here buffer by buffer
// with the lead the callback gives its clock, and a player that answers some buffers after the
// one that woke it in a note's last tick. Counted in buffers rendered, never on the clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/callback_lookahead.h"
#include "sound/tone_part.h"
#include "sound/tone_queue.h"
#include "sound/tone_renderer.h"

namespace {

constexpr int kRateHz = 48000;
constexpr TonePart kSecond{TonePart::Kind::Note, 7, 330};

// Two notes rendered in buffers of `buffer` samples, the renderer spending no time waiting for
// the player, so only the lead gives it time. The second note is appended `late_buffers` buffers
// after the buffer that woke the player (0: before the next one), or before the first buffer
// when `late_buffers` is negative.
std::vector<int16_t> TwoNotes(size_t buffer, uint16_t first_ticks, int late_buffers) {
  ToneQueue queue;
  ToneRenderer renderer(queue, kRateHz);
  queue.TryAppend({TonePart::Kind::Note, first_ticks, 262});
  const bool on_time = late_buffers < 0;
  if (on_time) queue.TryAppend(kSecond);
  renderer.Start();
  const size_t lookahead = CallbackLookaheadSamples(buffer, kRateHz);
  std::vector<int16_t> samples;
  int since_woken = -1;
  while (!renderer.Idle() || (!on_time && since_woken <= late_buffers)) {
    if (!on_time && since_woken == late_buffers) {
      queue.TryAppend(kSecond);
      renderer.Start();
    }
    const size_t at = samples.size();
    samples.resize(at + buffer);
    renderer.Render(samples.data() + at, buffer, lookahead);
    if (since_woken >= 0) {
      ++since_woken;
    } else if (!on_time && queue.LatestLastTick().count > 0) {
      since_woken = 0;
    }
  }
  return samples;
}

// A player kept from running for 20 ms after the callback that woke it, by a busy machine or by
// its code read in from disk on a first run, still joins its note on at full level and on time,
// however small the buffer: exactly as if the note had been queued at once. For every place the
// first note's last tick can fall in a buffer.
TEST(CallbackLead, PlayerLateByTwentyMillisecondsJoinsAsIfOnTime) {
  constexpr double kLateMs = 20;
  for (const size_t buffer : {128, 256, 512, 1024}) {
    const double buffer_ms = buffer * 1000.0 / kRateHz;
    // Appended before the callback that comes this many buffers after the one that woke it.
    const int late_buffers = static_cast<int>(std::ceil(kLateMs / buffer_ms)) - 1;
    for (uint16_t first_ticks = 20; first_ticks < 100; ++first_ticks) {
      SCOPED_TRACE("buffer of " + std::to_string(buffer) + ", first note of " +
                   std::to_string(first_ticks) + " ticks");
      const std::vector<int16_t> on_time = TwoNotes(buffer, first_ticks, -1);
      const std::vector<int16_t> late = TwoNotes(buffer, first_ticks, late_buffers);
      ASSERT_EQ(late.size(), on_time.size()) << "silence let in";
      const auto differ = std::mismatch(late.begin(), late.end(), on_time.begin());
      ASSERT_EQ(differ.first, late.end())
          << "first differing sample " << (differ.first - late.begin());
    }
  }
}

}  // namespace
