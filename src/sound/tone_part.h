#pragma once

// One timed piece of the tone queue, and the clock every tone output keeps.

#include <cstdint>

// The tick: 2048 periods of the PC timer's 1193180 Hz clock (about 1.7164 ms).
inline constexpr uint32_t kTimerClockHz = 1193180;
inline constexpr uint32_t kTimerPeriodsPerTick = 2048;

struct TonePart {
  // A note part is a note's sound, or a rest when frequency_hz is 0; a gap part is the silence
  // articulation puts after a note's sound. Only note parts count as waiting notes.
  enum class Kind : uint8_t { Note, Gap };
  Kind kind = Kind::Note;
  uint16_t duration_ticks = 0;  // at least 1
  uint16_t frequency_hz = 0;    // 0 for silence

  bool Sounds() const { return kind == Kind::Note && frequency_hz != 0; }
  bool operator==(const TonePart&) const = default;
};

// The timer is set to a whole divisor of its clock, so the pitch heard is slightly off the note's.
inline double SoundingFrequencyHz(uint16_t frequency_hz) {
  return static_cast<double>(kTimerClockHz) / (kTimerClockHz / frequency_hz);
}

// floor(count * numerator / denominator) without overflowing 64 bits for any count: tick clocks
// run for the whole session.
inline uint64_t ScaleFloor(uint64_t count, uint64_t numerator, uint64_t denominator) {
  return count / denominator * numerator + count % denominator * numerator / denominator;
}
