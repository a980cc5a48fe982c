/*
 * Passes timed parts from one appending thread to one taking thread through a ring of slots. The
 * counts behind tail_ and head_ only grow, so their difference is the fill and their remainder by
 * kCapacity picks the slot. Taking, counting down and ending a part store their news first and
 * bump progress_ last, so a player woken by that count finds the news already there.
 */
#include "sound/tone_queue.h"

#include <algorithm>

#include "system/futex.h"

// The audio callback takes parts through these; a lock inside them could stall it.
static_assert(std::atomic<uint64_t>::is_always_lock_free &&
              std::atomic<uint32_t>::is_always_lock_free);

bool ToneQueue::TryAppend(const TonePart& part) {
  const uint64_t tail = tail_.load(std::memory_order_relaxed);
  if (tail - head_.load() == kCapacity) return false;
  slots_[tail % kCapacity] = part;
  if (part.kind == TonePart::Kind::Note) ++note_parts_appended_;
  // Publishes the slot, so it must come after the slot is written: the output reads a slot once
  // tail_ has passed it.
  tail_.store(tail + 1);
  return true;
}

ToneQueue::Counters ToneQueue::ReadCounters() const {
  const uint64_t state = output_state_.load();
  const uint32_t taken = static_cast<uint32_t>(state >> 32);
  // Unsigned subtraction stays right when the 32-bit counts wrap.
  return {note_parts_appended_ - taken, static_cast<uint32_t>(state)};
}

ToneQueue::LastTick ToneQueue::LatestLastTick() const {
  const uint64_t word = last_tick_.load();
  return {static_cast<uint32_t>(word >> 32), static_cast<uint32_t>(word)};
}

bool ToneQueue::AwaitProgress(uint32_t seen, int timeout_ms) const {
  return FutexWait(progress_, seen, timeout_ms < 0 ? -1 : int64_t{timeout_ms} * 1000000);
}

uint64_t ToneQueue::StartTickOf(uint64_t part) const {
  for (;;) {
    // A part taken or ended while looking would mix two moments: look again.
    const uint32_t seen = progress_.load();
    const uint64_t tick = clock_tick_.load();
    const uint64_t head = head_.load();
    const uint32_t ticks_left = static_cast<uint32_t>(output_state_.load());
    const uint64_t taken_at = latest_take_tick_.load();
    if (progress_.load() != seen) continue;
    if (part < head) return taken_at;
    // Nothing sounding: a part set going is taken at the next tick.
    uint64_t start = tick + std::max<uint32_t>(ticks_left, 1);
    // The parts ahead of it are the player's own, still in their slots.
    for (uint64_t ahead = head; ahead < part; ++ahead)
      start += slots_[ahead % kCapacity].duration_ticks;
    // With the clock at tick 100, 3 ticks left, head 5 and parts 5 and 6 lasting 8 and 2 ticks,
    // part 7 starts at 113.
    return start;
  }
}

bool ToneQueue::Take(TonePart& part) {
  const uint64_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load()) return false;
  part = slots_[head % kCapacity];
  latest_take_tick_.store(clock_tick_.load(std::memory_order_relaxed));
  const uint32_t taken =
      static_cast<uint32_t>(output_state_.load(std::memory_order_relaxed) >> 32) +
      (part.kind == TonePart::Kind::Note ? 1 : 0);
  PublishOutputState(taken, part.duration_ticks);
  if (part.duration_ticks == 1) LastTickBegins(taken);
  // Frees the slot for the player to overwrite, so the part must be copied out before this.
  head_.store(head + 1);
  MoveOn();
  return true;
}

const TonePart* ToneQueue::Front() const {
  const uint64_t head = head_.load(std::memory_order_relaxed);
  return head == tail_.load() ? nullptr : &slots_[head % kCapacity];
}

void ToneQueue::CountDown(uint32_t ticks_left) {
  const uint32_t taken = static_cast<uint32_t>(output_state_.load(std::memory_order_relaxed) >> 32);
  PublishOutputState(taken, ticks_left);
  // The foreground wait ends in a part's last tick; other ticks wake nobody.
  if (ticks_left == 1) {
    // Recorded before the wake, so the woken player can read this moment.
    LastTickBegins(taken);
    MoveOn();
  }
}

void ToneQueue::EndPart() {
  const uint32_t taken = static_cast<uint32_t>(output_state_.load(std::memory_order_relaxed) >> 32);
  PublishOutputState(taken, 0);
  parts_ended_.fetch_add(1);
  MoveOn();
}

void ToneQueue::PublishOutputState(uint32_t note_parts_taken, uint32_t ticks_left) {
  // 3 note parts taken with 5 ticks left gives 0x0000000300000005.
  output_state_.store(static_cast<uint64_t>(note_parts_taken) << 32 | ticks_left);
}

void ToneQueue::LastTickBegins(uint32_t note_parts_taken) {
  const uint32_t count = static_cast<uint32_t>(last_tick_.load(std::memory_order_relaxed) >> 32);
  last_tick_.store(static_cast<uint64_t>(count + 1) << 32 | note_parts_taken);
}

void ToneQueue::MoveOn() {
  // Bumped before the wake: a player just going to sleep on the old value then finds it changed
  // and does not block.
  progress_.fetch_add(1);
  FutexWakeAll(progress_);
}
