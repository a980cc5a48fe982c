// Figures of the sound path: exact lengths, gapless real time, key-to-sound latency and synthesis
// speed.

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/sdl_tone_output.h"
#include "disk_output.h"
#include "figures.h"
#include "manual_tone_output.h"
#include "rendered_tail.h"
#include "rendering_tone_output.h"
#include "sound/music_player.h"
#include "sound/tone_queue.h"
#include "sound/tone_renderer.h"
#include "sound/wait_until_silent.h"

namespace {

constexpr int kRateHz = 48000;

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

// Plays the texts one call each and lets the sound play out; what the output let in between
// parts, in ticks, and how far the span from the first part's start to the last one's end is from
// its ticks, in samples.
struct Played {
  double inserted_ticks = -1;
  double drift_samples = -1;
};
Played PlayThroughSdl(const std::vector<std::string>& texts, const char* buffer_samples) {
  ToneQueue queue;
  std::unique_ptr<SdlToneOutput> output = OpenDiskOutput(queue, buffer_samples);
  if (!output) return {};
  MusicPlayer player(queue, *output);
  for (const std::string& text : texts) player.PlayMusicString(text);
  WaitUntilSilent(queue, *output);
  WaitForTheRenderedTail(*output);
  const double rate = output->SampleRateHz();
  const double tick_samples = rate * kTimerPeriodsPerTick / kTimerClockHz;
  Played played;
  played.inserted_ticks = double(output->SilenceBetweenPartsSamples()) / tick_samples;
  uint64_t ticks = 0;
  {
    ToneQueue manual_queue;
    ManualToneOutput manual(manual_queue);
    MusicPlayer manual_player(manual_queue, manual);
    for (const std::string& text : texts) manual_player.PlayMusicString(text);
    manual.RunUntilIdle();
    for (const TakenPart& taken : manual.Taken()) ticks += taken.part.duration_ticks;
  }
  played.drift_samples =
      std::abs(double(output->LatestPartEndSample() - output->FirstPartStartSample()) -
               ticks * tick_samples);
  return played;
}

std::vector<std::string> InBackground(std::vector<std::string> texts) {
  texts.insert(texts.begin(), "MB");
  return texts;
}

// The texts of the cases: what the editor sends for a burst of keys, N commands, legato joins.
std::vector<std::string> Burst() {
  std::vector<std::string> texts = {"MF O1 L4 T125"};
  for (int i = 0; i < 21; ++i) texts.push_back(std::string(1, "cdefgab"[i % 7]) + " 16");
  return texts;
}
std::vector<std::string> NNotes() {
  std::vector<std::string> texts = {"T255 L8"};
  for (int i = 0; i < 84; ++i) texts.push_back("N" + std::to_string(i + 1));
  return texts;
}
std::vector<std::string> LegatoJoins() {
  std::vector<std::string> texts = {"T255 L64 ML"};
  for (int i = 0; i < 64; ++i) texts.push_back(std::string(1, "CDEFGAB"[i % 7]));
  return texts;
}
std::vector<std::string> SixHundredCells() {
  std::vector<std::string> texts = {"MF O1 L4 T125", "T255 "};
  const char* const cells[] = {"C64  ", "D32. ", "MS   ", "E64  ", "P64  ", "ML   ",
                               "F64  ", "G16  ", "MN   ", ">    ", "A64  ", "<    "};
  for (int i = 0; i < 599; ++i) texts.push_back(cells[i % std::size(cells)]);
  return texts;
}

}  // namespace

// One call per note, in the foreground, through SDL's disk driver: the silence let in, against
// the same texts in background mode, where no call waits for the sound.
LURUTIN_FIGURE_BENCH(SoundInsertedTicks) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
  };
  const Case cases[] = {{"21 notes in one burst", Burst()},
                        {"84 N notes at T255 L8", NNotes()},
                        {"63 legato joins", LegatoJoins()}};
  std::vector<Figure> figures;
  for (const Case& c : cases) {
    const double baseline = PlayThroughSdl(InBackground(c.texts), "256").inserted_ticks;
    for (const char* buffer : {"256", "4096"}) {
      const double ticks = PlayThroughSdl(c.texts, buffer).inserted_ticks;
      figures.push_back({std::string("inserted, ") + c.name + ", " + buffer, ticks, "ticks",
                         "background mode", baseline, "0 ticks", ticks == 0});
    }
  }
  return figures;
}

// 600 cells one call each, through SDL: from the first part's start to the last one's end, the
// samples against the song's ticks.
LURUTIN_FIGURE_BENCH(SoundDrift) {
  std::vector<Figure> figures;
  for (const char* buffer : {"256", "4096"}) {
    const Played played = PlayThroughSdl(SixHundredCells(), buffer);
    figures.push_back({std::string("drift over 600 cells, ") + buffer, played.drift_samples,
                       "samples", "one sample", 1, "< 1 sample",
                       played.drift_samples >= 0 && played.drift_samples < 1});
  }
  return figures;
}

// From the call with nothing sounding to the callback that renders its first sample, and to the
// moment that sample is heard (the disk driver writes a buffer as soon as it is rendered, so a
// sample is heard when its place in that buffer comes round), through SDL's disk driver at each
// buffer size: a sixty-fourth at T255 (about 10 ms, shorter than a buffer of 1024 or 4096), typed
// with the device asleep after a silence and with it running.
struct KeyToSound {
  std::vector<double> rendered_ms;
  std::vector<double> heard_ms;
};

std::optional<KeyToSound> TypeNotes(const char* buffer, bool asleep, int keys) {
  ToneQueue queue;
  std::unique_ptr<SdlToneOutput> output = OpenDiskOutput(queue, buffer);
  if (!output) return std::nullopt;
  MusicPlayer player(queue, *output);
  player.PlayMusicString("T255 L64");
  std::mt19937 random(3);
  KeyToSound measured;
  const double rate = output->SampleRateHz();
  const int buffer_samples = output->BufferSamples();
  const int buffer_us = static_cast<int>(buffer_samples * 1e6 / rate);
  for (int i = 0; i < keys; ++i) {
    WaitUntilSilent(queue, *output);
    if (asleep) {
      WaitForTheRenderedTail(*output);
      while (!output->Asleep()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Land the call anywhere in the callback's period.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % buffer_us));
    const uint64_t ended = queue.PartsEnded();
    const auto called = std::chrono::steady_clock::now();
    player.PlayMusicString("C");
    for (;;) {
      const uint32_t seen = queue.Progress();
      if (queue.ReadCounters().ticks_left > 0 || queue.PartsEnded() != ended) break;
      queue.AwaitProgress(seen);
    }
    // The part is taken in the callback that renders its start: wait for that callback's end.
    uint64_t start = 0;
    uint64_t rendered_to = 0;
    for (;;) {
      start = output->LatestPartStartSample();
      rendered_to = output->SamplesRendered();
      if (rendered_to > start && start != 0) break;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const auto rendered = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(rendered - called).count();
    const double buffer_start = double(rendered_to) - buffer_samples;
    measured.rendered_ms.push_back(ms);
    measured.heard_ms.push_back(ms + std::max(0.0, double(start) - buffer_start) * 1000.0 / rate);
  }
  return measured;
}

LURUTIN_FIGURE_BENCH(SoundKeyToSoundLatency) {
  std::vector<Figure> figures;
  for (const char* buffer : {"256", "1024", "4096"}) {
    const double buffer_ms = std::stoi(buffer) * 1000.0 / kRateHz;
    const std::string baseline = std::string("one ") + buffer + "-sample buffer";
    for (const bool asleep : {true, false}) {
      const std::optional<KeyToSound> measured = TypeNotes(buffer, asleep, asleep ? 15 : 40);
      if (!measured) return {{"key to sound latency", 0, "ms", "-", 0, "< 10 ms", false}};
      const std::string where = std::string(", ") + buffer + (asleep ? ", asleep" : ", running");
      const double heard_median = Percentile(measured->heard_ms, 0.5);
      const double heard_worst = Percentile(measured->heard_ms, 1.0);
      figures.push_back({"key to first sample rendered, median" + where,
                         Percentile(measured->rendered_ms, 0.5), "ms", baseline, buffer_ms, "-",
                         true});
      // A running device plays what it was handed first; asleep, it has nothing before the note.
      figures.push_back({"key to sample heard, median" + where, heard_median, "ms", baseline,
                         buffer_ms, asleep ? "< 10 ms" : "-", !asleep || heard_median < 10});
      figures.push_back({"key to sample heard, worst" + where, heard_worst, "ms", baseline,
                         buffer_ms, "-", true});
    }
  }
  return figures;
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
