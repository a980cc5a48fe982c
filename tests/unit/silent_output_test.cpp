#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "sound/music_player.h"
#include "sound/silent_tone_output.h"
#include "sound/tone_queue.h"

namespace {

void WaitUntilSilent(ToneQueue& queue, ToneOutput& output) {
  for (;;) {
    const uint32_t seen = queue.Progress();
    if (queue.Empty() && queue.ReadCounters().ticks_left == 0) return;
    output.WaitForProgress(seen);
  }
}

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

TEST(SilentToneOutput, StopsInTheMiddleOfALongNote) {
  ToneQueue queue;
  SilentToneOutput output(queue);
  MusicPlayer player(queue, output);
  player.PlayMusicString("T32 L1 C...");  // about 15 s
}

}  // namespace
