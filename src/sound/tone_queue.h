#pragma once

// The ring of timed parts between the player (the one thread that appends) and the tone output
// (the one thread that takes), with the counters the player's waits read. Lock-free: every shared
// count is an atomic written by exactly one of the two threads, and a slot changes hands through
// the counts of parts appended and taken.

#include <array>
#include <atomic>
#include <cstdint>

#include "sound/tone_part.h"

class ToneQueue {
 public:
  static constexpr uint32_t kCapacity = 38;

  struct Counters {
    uint32_t waiting_note_parts;  // note parts appended and not yet started
    uint32_t ticks_left;          // of the part now sounding, 0 when nothing sounds
  };
  // The latest moment a part's last tick began: how many such moments there have been, and how
  // many note parts had been taken then. An output may run many ticks between two looks of the
  // player (a sound card renders a buffer at a time), so a last tick can begin and end unseen;
  // this keeps it.
  struct LastTick {
    uint32_t count;
    uint32_t note_parts_taken;
    bool operator==(const LastTick&) const = default;
  };

  // Player thread.
  bool TryAppend(const TonePart& part);  // false when the queue is full
  // Both counters as one consistent snapshot: they change together when a part is taken.
  Counters ReadCounters() const;
  LastTick LatestLastTick() const;
  // Note parts that were waiting at that moment, counting every part appended so far.
  uint32_t WaitingAt(const LastTick& moment) const {
    return note_parts_appended_ - moment.note_parts_taken;
  }
  // Parts the output has finished holding.
  uint64_t PartsEnded() const { return parts_ended_.load(); }
  // Moves on whenever a part starts or ends and when the part now sounding reaches its last tick.
  uint32_t Progress() const { return progress_.load(); }
  // Blocks until Progress() differs from `seen`, or for at most `timeout_ms` (-1: no limit);
  // false when the time ran out.
  bool AwaitProgress(uint32_t seen, int timeout_ms = -1) const;
  // Parts ever appended: the number the next part appended gets.
  uint64_t PartsAppended() const { return tail_.load(std::memory_order_relaxed); }
  // The tick at which part number `part` begins by the tick rules, parts following each other
  // without a break; for a part already begun, the tick the latest part began. A tick may pass
  // while it looks, so it can be a tick early.
  uint64_t StartTickOf(uint64_t part) const;
  // Whether the player will answer the end of the part now sounding: it is in a foreground wait,
  // or was woken from one and is sending what follows. False after a text sent into silence
  // that did not wait (a note typed), or in background mode: no follow-up is coming.
  void SetAnswerExpected(bool expected) { answer_expected_.store(expected); }

  // Output thread.
  // Removes the front part and makes it the part now sounding; false when the queue is empty.
  bool Take(TonePart& part);
  // The part that will be taken next, or null; it stays in place until taken.
  const TonePart* Front() const;
  void CountDown(uint32_t ticks_left);  // the part now sounding has this many ticks to run
  void EndPart();                       // the part now sounding is over
  // The tick the clock stands in, counted from its first; set before the tick's other news, so
  // that a player woken in a tick sees that tick or a later one.
  void SetClockTick(uint64_t tick) { clock_tick_.store(tick); }
  bool AnswerExpected() const { return answer_expected_.load(); }

  // Either thread.
  uint32_t Size() const { return static_cast<uint32_t>(tail_.load() - head_.load()); }
  bool Empty() const { return Size() == 0; }
  bool Full() const { return Size() == kCapacity; }
  uint64_t ClockTick() const { return clock_tick_.load(); }

 private:
  void PublishOutputState(uint32_t note_parts_taken, uint32_t ticks_left);
  void LastTickBegins(uint32_t note_parts_taken);
  void MoveOn();  // bumps the progress count and wakes the waiting player

  std::array<TonePart, kCapacity> slots_{};  // slot i % kCapacity: written by the player before
                                             // tail_ passes it, read by the output after
  std::atomic<uint64_t> tail_{0};            // parts ever appended: player
  std::atomic<uint64_t> head_{0};            // parts ever taken: output
  uint32_t note_parts_appended_ = 0;         // player only
  // Note parts ever taken (high half) and ticks left (low half) in one word, so the player never
  // sees a part counted as started without its ticks: output.
  std::atomic<uint64_t> output_state_{0};
  std::atomic<uint64_t> last_tick_{0};         // LastTick, count in the high half: output
  std::atomic<uint64_t> parts_ended_{0};       // output
  std::atomic<uint32_t> progress_{0};          // output; the player waits on it
  std::atomic<uint64_t> clock_tick_{0};        // output
  std::atomic<uint64_t> latest_take_tick_{0};  // output
  std::atomic<bool> answer_expected_{false};   // player
};
