#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "sound/music_player.h"
#include "sound/silent_tone_output.h"
#include "sound/tone_queue.h"
#include "sound/wait_until_silent.h"

namespace {

TEST(SilentToneOutput, PlaysEverythingFallsAsleepAndWakesForTheNextCall) {
  ToneQueue queue;
  SilentToneOutput output(queue);
  MusicPlayer player(queue, output);
  // A hundred parts in one call: the player waits for room on the clock thread's progress.
  std::string text = "T255 L64 MS MB";
  for (int i = 0; i < 50; ++i) text += " C";
  player.PlayMusicString(text);
  player.PlayMusicString("MF C");  // then one call at a time, in the foreground
  player.PlayMusicString("D");
  WaitUntilSilent(queue, output);
  EXPECT_EQ(queue.PartsEnded(), 104u);

  // Asleep now (the last part's end wakes this thread while the clock still looks at the queue:
  // let a few ticks of silence pass); a new call wakes the clock, and the silence is counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const uint64_t idle_before = output.IdleTicksBetweenParts();
  player.PlayMusicString("C");
  WaitUntilSilent(queue, output);
  EXPECT_EQ(queue.PartsEnded(), 106u);
  EXPECT_GE(output.IdleTicksBetweenParts(), idle_before + 1);
}

// The clock ends within a tick of being told, not when the note it holds would end.
TEST(SilentToneOutput, StopsInTheMiddleOfALongNote) {
  ToneQueue queue;
  auto output = std::make_unique<SilentToneOutput>(queue);
  MusicPlayer(queue, *output).PlayMusicString("T32 L1 C...");  // about 15 s
  for (;;) {
    const uint32_t seen = queue.Progress();
    if (queue.ReadCounters().ticks_left > 0) break;
    output->WaitForProgress(seen);
  }
  const auto stop_start = std::chrono::steady_clock::now();
  output.reset();
  // A bound far above a tick and far below the note, so a loaded machine cannot fail it.
  EXPECT_LT(std::chrono::steady_clock::now() - stop_start, std::chrono::seconds(5));
  EXPECT_GT(queue.ReadCounters().ticks_left, 0u);
  EXPECT_EQ(queue.PartsEnded(), 0u);
}

// A player told to look after something else while it waits does so all through a long note,
// which still lasts as long as it did.
TEST(SilentToneOutput, PlayerLooksAfterOtherWorkWhileANoteSounds) {
  ToneQueue queue;
  SilentToneOutput output(queue);
  MusicPlayer player(queue, output);
  int looks = 0;
  player.SetWhileWaiting([&looks] { ++looks; }, 10);
  player.PlayMusicString("T120 L4 ML C");  // 0.5 s; returns at once, nothing sounded yet
  EXPECT_EQ(looks, 0);
  const auto start = std::chrono::steady_clock::now();
  player.PlayMusicString("D");  // waits for C's last tick
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  // Half a second of waiting in slices of 10 ms; a loaded machine stretches the slices.
  EXPECT_GE(looks, 5);
  WaitUntilSilent(queue, output);
}

}  // namespace
