#include "sound/tone_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>

#include "sound/tone_sequencer.h"
#include "tone_parts.h"

namespace {

TEST(ToneQueue, HoldsThirtyEightPartsInOrderAcrossTheRing) {
  ToneQueue queue;
  uint16_t next_in = 1;
  uint16_t next_out = 1;
  // Fill to the brim and drain part of it, several times round the ring.
  for (int round = 0; round < 7; ++round) {
    while (queue.TryAppend(Sound(next_in))) ++next_in;
    EXPECT_TRUE(queue.Full());
    EXPECT_EQ(queue.Size(), ToneQueue::kCapacity);
    for (int i = 0; i < 25; ++i) {
      ASSERT_EQ(queue.Front()->duration_ticks, next_out);
      TonePart part;
      ASSERT_TRUE(queue.Take(part));
      EXPECT_EQ(part.duration_ticks, next_out++);
    }
  }
  TonePart part;
  while (queue.Take(part)) EXPECT_EQ(part.duration_ticks, next_out++);
  EXPECT_EQ(next_out, next_in);
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Front(), nullptr);
}

TEST(ToneQueue, CountersAndProgress) {
  ToneQueue queue;
  queue.TryAppend(Sound(5));
  queue.TryAppend(Gap(3));
  queue.TryAppend({TonePart::Kind::Note, 4, 0});  // a rest waits like a note
  EXPECT_EQ(queue.ReadCounters().waiting_note_parts, 2u);
  EXPECT_EQ(queue.ReadCounters().ticks_left, 0u);

  struct Step {
    const char* what;
    void (*act)(ToneQueue&);
    uint32_t waiting_note_parts;
    uint32_t ticks_left;
    bool moves_on;
  };
  const Step steps[] = {
      {"take the sound",
       [](ToneQueue& q) {
         TonePart p;
         q.Take(p);
       },
       1, 5, true},
      {"count down", [](ToneQueue& q) { q.CountDown(4); }, 1, 4, false},
      {"last tick", [](ToneQueue& q) { q.CountDown(1); }, 1, 1, true},
      {"end it", [](ToneQueue& q) { q.EndPart(); }, 1, 0, true},
      {"take the gap",
       [](ToneQueue& q) {
         TonePart p;
         q.Take(p);
       },
       1, 3, true},
      {"end it", [](ToneQueue& q) { q.EndPart(); }, 1, 0, true},
      {"take the rest",
       [](ToneQueue& q) {
         TonePart p;
         q.Take(p);
       },
       0, 4, true},
  };
  for (const Step& step : steps) {
    const uint32_t before = queue.Progress();
    step.act(queue);
    EXPECT_EQ(queue.ReadCounters().waiting_note_parts, step.waiting_note_parts) << step.what;
    EXPECT_EQ(queue.ReadCounters().ticks_left, step.ticks_left) << step.what;
    EXPECT_EQ(queue.Progress() != before, step.moves_on) << step.what;
  }
  EXPECT_EQ(queue.PartsEnded(), 2u);
}

// The player appends single parts at odd moments while the output thread ticks flat out, so the
// output keeps falling idle and being set going again. Every part must be taken once, in order,
// and none left behind in the queue with the output idle.
TEST(ToneSequencer, NoPartIsStrandedWhenTheOutputFallsIdleAsOneArrives) {
  constexpr uint16_t kParts = 20000;
  ToneQueue queue;
  ToneSequencer sequencer(queue);
  std::atomic<bool> appending_done{false};
  uint16_t last_taken = 0;
  bool in_order = true;
  uint32_t idle_ticks = 0;

  // One-tick parts: the output, ticking as fast as it can, runs the queue dry after nearly every
  // part, so appends keep landing just as it falls idle.
  std::thread output([&] {
    uint64_t budget = 1000000;  // ticks after the player is done: far more than what is queued
    while (budget > 0) {
      if (sequencer.Tick()) {
        in_order = in_order &&
                   sequencer.Current()->frequency_hz == static_cast<uint16_t>(last_taken + 1);
        last_taken = sequencer.Current()->frequency_hz;
      } else if (!sequencer.Current()) {
        ++idle_ticks;
      }
      if (appending_done.load()) --budget;
    }
  });

  std::mt19937 random(7);
  std::atomic<uint32_t> spin_counter{0};
  for (uint16_t i = 1; i <= kParts; ++i) {
    // Frequencies count up, so they double as sequence numbers; the spin spreads the appends out.
    while (!queue.TryAppend({TonePart::Kind::Note, 1, i})) std::this_thread::yield();
    sequencer.Start();
    for (uint32_t spin = random() % 400; spin > 0; --spin) {
      spin_counter.fetch_add(1, std::memory_order_relaxed);
    }
  }
  appending_done.store(true);
  output.join();

  EXPECT_TRUE(in_order);
  EXPECT_EQ(last_taken, kParts);
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.PartsEnded(), kParts);
  EXPECT_GT(idle_ticks, 0u);  // the output did fall idle between parts
}

}  // namespace
