// What the listener gets: the rendered samples of music strings, checked part by part for pitch,
// level, silence and exact boundaries.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "manual_tone_output.h"
#include "rendering_tone_output.h"
#include "sound/music_player.h"
#include "sound/square_synth.h"
#include "sound/tone_output.h"
#include "sound/tone_queue.h"
#include "sound/tone_renderer.h"

namespace {

constexpr double kPeak = SquareSynth::kPeakLevel;

// Tick k begins at this sample: 2048 periods of the 1193180 Hz clock per tick.
uint64_t Boundary(uint64_t tick, int rate_hz) {
  return tick * rate_hz * 2048 / 1193180;
}

// The parts a text queues, from the virtual-time output.
std::vector<TakenPart> PartsOf(const std::string& text) {
  ToneQueue queue;
  ManualToneOutput output(queue);
  MusicPlayer player(queue, output);
  player.PlayMusicString(text);
  output.RunUntilIdle();
  return output.Taken();
}

std::vector<int16_t> Render(const std::string& text, int rate_hz, uint64_t* end_sample) {
  ToneQueue queue;
  RenderingToneOutput output(queue, rate_hz);
  MusicPlayer player(queue, output);
  player.PlayMusicString(text);
  output.RunUntilIdle();
  *end_sample = output.SamplePosition();
  return output.Samples();
}

struct Pitch {
  double hz;
  double span_samples;  // between the first and last crossing counted
};

// Frequency from the rising zero crossings between samples `from` and `to`.
Pitch MeasuredPitch(const std::vector<int16_t>& s, uint64_t from, uint64_t to, int rate_hz) {
  double first = -1;
  double last = -1;
  int crossings = 0;
  for (uint64_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double at = i - 1 + double(-s[i - 1]) / (s[i] - s[i - 1]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return {0, 0};
  return {(crossings - 1) * rate_hz / (last - first), last - first};
}

TEST(Synth, EveryPartHasItsPitchLevelAndExactSamples) {
  std::string many_short = "T255 L64 MS";  // 4 ticks of sound and 1 of gap, 300 times
  for (int i = 0; i < 300; ++i) many_short += i % 2 ? " C" : " G";
  const std::vector<std::string> texts = {
      "O2 A8 O6 B8 O0 C4 MS O5 A16 P8 ML N1",
      "T32 O3 E4. P16 MN O6 C",
      many_short,
  };
  for (const int rate_hz : {48000, 44100}) {
    for (const std::string& text : texts) {
      const std::string name = text.substr(0, 40) + " at " + std::to_string(rate_hz) + " Hz";
      const std::vector<TakenPart> parts = PartsOf(text);
      uint64_t end_sample = 0;
      const std::vector<int16_t> samples = Render(text, rate_hz, &end_sample);

      // Parts start at tick 1; the sound ends exactly where the last part's ticks do.
      const TakenPart& last = parts.back();
      const uint64_t end_tick = last.start_tick + last.part.duration_ticks;
      ASSERT_EQ(end_sample, Boundary(end_tick, rate_hz)) << name;
      ASSERT_EQ(samples.size(), end_sample) << name;
      for (uint64_t i = 0; i < Boundary(1, rate_hz); ++i) ASSERT_EQ(samples[i], 0) << name;

      for (size_t p = 0; p < parts.size(); ++p) {
        const TonePart& part = parts[p].part;
        const uint64_t from = Boundary(parts[p].start_tick, rate_hz);
        const uint64_t to = Boundary(parts[p].start_tick + part.duration_ticks, rate_hz);
        const std::string where = name + ", part " + std::to_string(p);
        if (!part.Sounds()) {
          for (uint64_t i = from; i < to; ++i) ASSERT_EQ(samples[i], 0) << where << " sample " << i;
          continue;
        }
        // The timer's whole divisor sets the pitch heard: B of octave 6 sounds at 7954.5 Hz.
        const double expected_hz = 1193180.0 / (1193180 / part.frequency_hz);
        // Measured clear of the ramps; a crossing is placed to within about 0.1 sample.
        const uint64_t ramp = rate_hz * 15 / 10000 + 4;
        const Pitch pitch = MeasuredPitch(samples, from + ramp, to - ramp, rate_hz);
        const double tolerance = std::max(2e-4, 0.3 / pitch.span_samples);
        EXPECT_NEAR(pitch.hz, expected_hz, expected_hz * tolerance) << where;
        const auto [low, high] = std::minmax_element(samples.begin() + from, samples.begin() + to);
        EXPECT_GE(*low, -kPeak) << where;
        EXPECT_LE(*high, kPeak) << where;
        EXPECT_GT(*high, kPeak * 0.95) << where;
        // Sound fills its samples to both ends: something audible in the first and last four.
        const auto audible = [&](uint64_t a, uint64_t b) {
          return std::any_of(samples.begin() + a, samples.begin() + b,
                             [](int16_t v) { return v != 0; });
        };
        EXPECT_TRUE(audible(from, from + 4)) << where;
        EXPECT_TRUE(audible(to - 4, to)) << where;
        // From and into silence the edge is ramped: the first and last samples are near zero.
        const bool after_silence = p == 0 || !parts[p - 1].part.Sounds();
        const bool before_silence = p + 1 == parts.size() || !parts[p + 1].part.Sounds();
        if (after_silence) {
          EXPECT_LT(std::abs(samples[from]), kPeak / 20) << where;
        }
        if (before_silence) {
          EXPECT_LT(std::abs(samples[to - 1]), kPeak / 20) << where;
        }
      }
    }
  }
}

// Legato notes run into each other at full level with no ramp; a dip at the join would be heard
// as a break between the notes.
TEST(Synth, LegatoNotesJoinWithoutADip) {
  const int rate_hz = 48000;
  const std::string text = "ML O4 C D E O3 G";
  const std::vector<TakenPart> parts = PartsOf(text);
  uint64_t end_sample = 0;
  const std::vector<int16_t> samples = Render(text, rate_hz, &end_sample);
  for (size_t p = 1; p < parts.size(); ++p) {
    const uint64_t join = Boundary(parts[p].start_tick, rate_hz);
    // Within a window of about one period either side, the level stays up all the way.
    for (uint64_t window = join - 200; window < join + 200; window += 25) {
      int16_t peak = 0;
      for (uint64_t i = window; i < window + 25; ++i) {
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(samples[i])));
      }
      EXPECT_GT(peak, kPeak * 0.9) << "join " << p << " window at " << window;
    }
  }
}

// Two notes rendered the way a sound card's callback renders them, 256 samples at a time with the
// clock a buffer ahead, the second note appended by a player thread that is kept from running
// for `late` after it is woken in the first note's last tick (a busy machine does that), or by
// this thread before the first buffer when `late` is negative.
std::vector<int16_t> TwoNotesWithAPlayer(std::chrono::milliseconds late, int64_t wait_budget_ns) {
  constexpr size_t kBuffer = 256;
  constexpr TonePart kFirst{TonePart::Kind::Note, 7, 262};
  constexpr TonePart kSecond{TonePart::Kind::Note, 7, 330};
  ToneQueue queue;
  ToneRenderer renderer(queue, 48000);
  queue.TryAppend(kFirst);
  if (late.count() < 0) queue.TryAppend(kSecond);
  queue.SetAnswerExpected(late.count() >= 0);  // the player waits for the first note's end
  renderer.Start();
  std::thread player([&] {
    if (late.count() < 0) return;
    for (;;) {
      const uint32_t seen = queue.Progress();
      if (queue.LatestLastTick().count > 0) break;
      queue.AwaitProgress(seen);
    }
    std::this_thread::sleep_for(late);
    queue.TryAppend(kSecond);
    renderer.Start();
  });
  std::vector<int16_t> samples(8 * kBuffer);
  for (size_t at = 0; at < samples.size(); at += kBuffer) {
    renderer.Render(samples.data() + at, kBuffer, kBuffer - 82, wait_budget_ns);
  }
  player.join();
  return samples;
}

// A player that answers within the wait the renderer may spend joins on at full level and on
// time, exactly as if its note had been queued at once: the end of a sound is decided only once
// the wait is over, and the wait is the budget given, however long.
TEST(Synth, PlayerLateWithinTheWaitJoinsAsIfOnTime) {
  const std::vector<int16_t> on_time = TwoNotesWithAPlayer(std::chrono::milliseconds(-1), 0);
  const std::vector<int16_t> late =
      TwoNotesWithAPlayer(std::chrono::milliseconds(30), int64_t{500} * 1000000);
  const auto differ = std::mismatch(late.begin(), late.end(), on_time.begin());
  EXPECT_EQ(differ.first, late.end()) << "first differing sample " << (differ.first - late.begin());
}

}  // namespace

namespace {

// The renderer as a sound card's callback drives it, on this thread, behind a real player.
class CallbackOutput final : public ToneOutput {
 public:
  explicit CallbackOutput(ToneQueue& queue) : renderer_(queue, 48000) {}
  void Start() override { renderer_.Start(); }
  void WaitForProgress(uint32_t) override { ADD_FAILURE() << "the call was not meant to wait"; }
  ToneRenderer& Renderer() { return renderer_; }

 private:
  ToneRenderer renderer_;
};

// A note typed into silence, shorter than the buffer it lands in, is handed over with that
// buffer at once: nothing is coming after it, so the renderer does not spend its budget (here far
// longer than any buffer) waiting for a follow-up. Its sound ends within the buffer.
TEST(Synth, NoteTypedIntoSilenceIsNotHeldBackForAFollowUp) {
  constexpr size_t kBuffer = 4096;
  constexpr int64_t kBudgetNs = int64_t{20} * 1000000000;
  ToneQueue queue;
  CallbackOutput output(queue);
  MusicPlayer player(queue, output);
  player.PlayMusicString("T255 L64 C");  // 6 ticks, about 10 ms
  std::vector<int16_t> samples(kBuffer);
  const auto before = std::chrono::steady_clock::now();
  output.Renderer().Render(samples.data(), kBuffer, kBuffer - 82, kBudgetNs);
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(took, std::chrono::seconds(10)) << "the renderer waited for a note that never came";
  const auto sounding = [](int16_t v) { return v != 0; };
  const auto first = std::find_if(samples.begin(), samples.end(), sounding);
  ASSERT_NE(first, samples.end());
  const auto last = std::find_if(samples.rbegin(), samples.rend(), sounding).base();
  EXPECT_NEAR(double(last - first), 6 * 48000.0 * 2048 / 1193180, 100);
}

// A pass starts with a note into silence, and its next note comes from the next cell: the output
// must wait for it at the first note's end instead of ending the sound there. Once the pass is
// over, a typed note is handed over at once again.
TEST(Synth, FirstNoteOfARunWaitsForTheNextText) {
  constexpr size_t kBuffer = 4096;
  constexpr int64_t kBudgetNs = int64_t{20} * 1000000000;
  const auto sounding = [](int16_t v) { return v != 0; };
  ToneQueue queue;
  CallbackOutput output(queue);
  MusicPlayer player(queue, output);
  std::vector<int16_t> samples(kBuffer);
  std::optional<MusicPlayer::TextRun> run(std::in_place, player);
  player.PlayMusicString("T255 L64 C");  // 6 ticks, about 10 ms
  // The next text is sent only once the first note has ended, as by a player held up; then the
  // run ends, so the output does not wait at the second note's end.
  std::thread next([&] {
    for (uint32_t seen = queue.Progress(); queue.PartsEnded() == 0; seen = queue.Progress()) {
      queue.AwaitProgress(seen);
    }
    player.PlayMusicString("D");
    run.reset();
  });
  output.Renderer().Render(samples.data(), kBuffer, kBuffer - 82, kBudgetNs);
  next.join();
  const auto first = std::find_if(samples.begin(), samples.end(), sounding);
  ASSERT_NE(first, samples.end());
  const auto last = std::find_if(samples.rbegin(), samples.rend(), sounding).base();
  EXPECT_NEAR(double(last - first), 12 * 48000.0 * 2048 / 1193180, 100)
      << "the second note is missing";
  size_t longest_silence = 0;
  size_t silence = 0;
  for (auto at = first; at != last; ++at) {
    silence = sounding(*at) ? 0 : silence + 1;
    longest_silence = std::max(longest_silence, silence);
  }
  EXPECT_LT(longest_silence, 10u) << "a gap between the two notes";

  player.PlayMusicString("C");
  const auto before = std::chrono::steady_clock::now();
  output.Renderer().Render(samples.data(), kBuffer, kBuffer - 82, kBudgetNs);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10))
      << "after the run, the renderer waited for a note that never came";
}

}  // namespace
