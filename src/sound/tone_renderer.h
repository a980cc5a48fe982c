#pragma once

// Runs the tick clock from a count of samples and renders what the sequencer sounds. Tick k
// begins at sample floor(k * rate * 2048 / 1193180), so every part lasts exactly its samples and
// a long song never drifts. Render runs on the audio thread: it never blocks and never allocates.
//
// A sound card asks for a buffer at a time, and the player can only answer between two buffers.
// So while sound goes on, the tick clock (parts taken, counters published) runs a lookahead ahead
// of the samples rendered: the player is woken in a part's last tick early enough for what it
// appends then to be in the queue before the next buffer needs it. From silence the clock waits
// for the samples, so a new note starts at the next tick of the buffer being rendered.
//
// Notes shorter than a buffer need more than one answer of the player per buffer, and a busy
// machine can keep the player from running for several milliseconds. So when the clock finds the
// queue empty as a part ends, it may wait (within a budget the caller gives: the time the samples
// already handed to the device last) for the player to append and set it going, when the player
// is about to answer (it waited for this part's end). Whether a sound
// ends with a ramp is decided only after that: a player that answers within the wait joins on.

#include <array>
#include <cstddef>
#include <cstdint>

#include "sound/square_synth.h"
#include "sound/tone_sequencer.h"

class ToneQueue;

// The first sample of tick `tick` at `sample_rate_hz`.
uint64_t TickStartSample(uint64_t tick, int sample_rate_hz);

class ToneRenderer {
 public:
  ToneRenderer(ToneQueue& queue, int sample_rate_hz);

  // Player thread.
  void Start() { sequencer_.Start(); }

  // Output thread. Renders the next `count` samples, the tick clock running up to
  // `lookahead_samples` past their end while sound goes on. Afterwards the clock stands at least
  // at the next sample to render: a tick that begins there has already begun.
  void Render(int16_t* out, size_t count, size_t lookahead_samples = 0, int64_t wait_budget_ns = 0);
  // Nothing sounds, nothing is left to render and nobody has set the output going.
  bool Idle() const { return sequencer_.Idle() && planned_count_ == 0; }
  uint64_t SamplePosition() const { return sample_; }
  uint64_t SamplesToNextTick() const { return next_tick_sample_ - sample_; }
  int SampleRateHz() const { return sample_rate_hz_; }
  // Samples rendered with nothing to sound between the end of one part and the start of the
  // next: the silence let in between parts meant to join, when the caller plays without pause.
  uint64_t SilenceBetweenPartsSamples() const { return silence_between_parts_; }
  // Where the first part rendered began, the latest one began, and the last one ended.
  uint64_t FirstPartStartSample() const { return first_start_; }
  uint64_t LatestPartStartSample() const { return latest_start_; }
  uint64_t LatestPartEndSample() const { return latest_end_; }
  // Where the tick clock stands, for an output that carries on from it without sound.
  SequencerPosition ClockPosition() const { return sequencer_.Where(); }

 private:
  // A part the clock has taken, in samples.
  struct Planned {
    uint64_t start_sample;
    uint64_t end_sample;
    double frequency_hz;  // 0 for silence
  };
  // Parts can be a tick long, and the clock may run a large buffer ahead.
  static constexpr size_t kPlannedCapacity = 512;

  void RunClock(uint64_t end, size_t lookahead_samples);
  void AwaitPlayer();
  void BeginTick();
  void Plan(uint64_t start_sample);
  bool SoundFollows() const;
  const Planned& PlannedAt(size_t index) const {
    return planned_[(planned_first_ + index) % kPlannedCapacity];
  }

  ToneQueue& queue_;
  ToneSequencer sequencer_;
  SquareSynth synth_;
  const int sample_rate_hz_;
  uint64_t sample_ = 0;       // the next sample to render
  uint64_t tick_ = 0;         // the tick the clock stands in
  uint64_t tick_sample_ = 0;  // where that tick began
  uint64_t next_tick_sample_;
  std::array<Planned, kPlannedCapacity> planned_{};
  size_t planned_first_ = 0;
  size_t planned_count_ = 0;
  bool front_begun_ = false;    // the synth has begun the first planned part
  int64_t wait_budget_ns_ = 0;  // left for this Render
  bool part_rendered_ = false;
  uint64_t silence_pending_ = 0;  // since the last part ended
  uint64_t silence_between_parts_ = 0;
  uint64_t first_start_ = 0;
  uint64_t latest_start_ = 0;
  uint64_t latest_end_ = 0;
};
