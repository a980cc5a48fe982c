// Figures of the sound path: exact lengths, gapless real time, key-to-sound latency and synthesis
// speed.

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/sdl_tone_output.h"
#include "figures.h"
#include "manual_tone_output.h"
#include "rendering_tone_output.h"
#include "sound/music_player.h"
#include "sound/silent_tone_output.h"
#include "sound/tone_queue.h"
#include "sound/tone_renderer.h"

namespace {

constexpr int kRateHz = 48000;

void WaitUntilSilent(ToneQueue& queue, ToneOutput& output) {
  for (;;) {
    const uint32_t seen = queue.Progress();
    if (queue.Empty() && queue.ReadCounters().ticks_left == 0) return;
    output.WaitForProgress(seen);
  }
}

// 600 notes of every length, with dots, rests and all three articulations.
std::string SixHundredNotes(int tempo) {
  const char* const notes[] = {"C4", "D8.", "E16", "F2", "G32..", "A1", "B64", "P8", "N40;4."};
  const char* const articulations[] = {"MN", "MS", "ML"};
  std::string text = "T" + std::to_string(tempo);
  for (int i = 0; i < 600; ++i) {
    if (i % 50 == 0) text += std::string(" ") + articulations[i / 50 % 3];
    text += std::string(" ") + notes[i % 9];
  }
  return text;
}

uint64_t TotalTicks(const std::string& text) {
  ToneQueue queue;
  ManualToneOutput output(queue);
  MusicPlayer player(queue, output);
  player.PlayMusicString(text);
  output.RunUntilIdle();
  uint64_t ticks = 0;
  for (const TakenPart& taken : output.Taken()) ticks += taken.part.duration_ticks;
  return ticks;
}

double ThreadCpuSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()));
  return values[index];
}

}  // namespace

// Rendered through the synthesis path, the whole string lasts exactly its ticks in samples.
LURUTIN_FIGURE_BENCH(SoundTimingExactness) {
  std::vector<Figure> figures;
  for (const int tempo : {32, 120, 200, 255}) {
    const std::string text = SixHundredNotes(tempo);
    const uint64_t ticks = TotalTicks(text);
    ToneQueue queue;
    RenderingToneOutput output(queue, kRateHz);
    MusicPlayer player(queue, output);
    player.PlayMusicString(text);
    output.RunUntilIdle();
    // Parts start with tick 1.
    const double rendered = output.SamplePosition() - double(TickStartSample(1, kRateHz));
    const double ideal = ticks * double(kRateHz) * kTimerPeriodsPerTick / kTimerClockHz;
    const double off = std::abs(rendered - ideal);
    figures.push_back({"600 notes at T" + std::to_string(tempo) + ": length off by", off, "samples",
                       "ideal length in samples", ideal, "< 1 sample", off < 1});
  }
  return figures;
}

// The playback loop's way: one call per note, in the foreground, on the real-time silent clock.
LURUTIN_FIGURE_BENCH(SoundGaplessRealTime) {
  constexpr int kNotes = 200;
  ToneQueue queue;
  SilentToneOutput output(queue);
  MusicPlayer player(queue, output);
  player.PlayMusicString("T255 L64 ML");
  for (int i = 0; i < kNotes; ++i) player.PlayMusicString(i % 2 ? "C64  " : "E64  ");
  WaitUntilSilent(queue, output);
  const double inserted = double(output.IdleTicksBetweenParts());
  const double played = double(TotalTicks("T255 L64 ML") + kNotes * TotalTicks("T255 L64 ML C"));
  return {{"200 legato 64ths at T255: silence inserted", inserted, "ticks", "ticks played", played,
           "0 ticks", inserted == 0}};
}

// From the call with nothing sounding to the tone's first sample leaving SDL's callback, which
// takes the part and renders it in one go; the dummy driver calls back once per 256 samples.
LURUTIN_FIGURE_BENCH(SoundKeyToSoundLatency) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ToneQueue queue;
  std::string error;
  std::unique_ptr<SdlToneOutput> output =
      SdlToneOutput::Open(queue, {.accept_dummy_driver = true, .buffer_samples = 256}, error);
  unsetenv("SDL_AUDIODRIVER");
  if (!output) {
    std::fprintf(stderr, "no SDL dummy device: %s\n", error.c_str());
    return {{"key to sound latency", 0, "ms", "-", 0, "< 10 ms", false}};
  }
  MusicPlayer player(queue, *output);
  player.PlayMusicString("T255 L64");
  std::mt19937 random(3);
  std::vector<double> latencies_ms;
  for (int i = 0; i < 200; ++i) {
    WaitUntilSilent(queue, *output);
    // Land the call anywhere in the callback's period.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 6000));
    const uint64_t ended = queue.PartsEnded();
    const auto called = std::chrono::steady_clock::now();
    player.PlayMusicString("C");
    for (;;) {
      const uint32_t seen = queue.Progress();
      if (queue.ReadCounters().ticks_left > 0 || queue.PartsEnded() != ended) break;
      queue.AwaitProgress(seen);
    }
    const auto sounded = std::chrono::steady_clock::now();
    latencies_ms.push_back(std::chrono::duration<double, std::milli>(sounded - called).count());
  }
  const double buffer_ms = 256 * 1000.0 / output->SampleRateHz();
  const double median = Percentile(latencies_ms, 0.5);
  const double p99 = Percentile(latencies_ms, 0.99);
  return {{"key to sound latency, median", median, "ms", "one 256-sample buffer", buffer_ms,
           "< 10 ms", median < 10},
          {"key to sound latency, 99th percentile", p99, "ms", "one 256-sample buffer", buffer_ms,
           "< 10 ms", p99 < 10}};
}

// Samples rendered per second of CPU time, in the callback's buffers, against real time.
LURUTIN_FIGURE_BENCH(SoundSynthesisSpeed) {
  constexpr int kSeconds = 120;
  constexpr size_t kBuffer = 256;
  ToneQueue queue;
  ToneRenderer renderer(queue, kRateHz);
  std::vector<int16_t> buffer(kBuffer);
  std::mt19937 random(9);
  uint64_t rendered = 0;
  // Topping up the queue costs a few appends a second of sound, so it is left in the timing.
  const double start = ThreadCpuSeconds();
  while (rendered < uint64_t{kSeconds} * kRateHz) {
    // Short notes over the whole range with gaps between some, so edges and ramps abound.
    while (queue.Size() < ToneQueue::kCapacity - 1) {
      const uint16_t hz = static_cast<uint16_t>(65 + random() % 7838);
      queue.TryAppend({TonePart::Kind::Note, static_cast<uint16_t>(10 + random() % 60), hz});
      if (random() % 2) queue.TryAppend({TonePart::Kind::Gap, 5, 0});
    }
    renderer.Start();
    renderer.Render(buffer.data(), kBuffer);
    rendered += kBuffer;
  }
  const double cpu_seconds = ThreadCpuSeconds() - start;
  const double times_real_time = rendered / cpu_seconds / kRateHz;
  return {{"synthesis speed", times_real_time, "x", "real time", 1, "> 1000 x",
           times_real_time > 1000}};
}
