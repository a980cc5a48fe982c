#pragma once

// Runs the tick clock from a count of samples and renders what the sequencer sounds. Tick k
// begins at sample floor(k * rate * 2048 / 1193180), so every part lasts exactly its samples and
// a long song never drifts. Render runs on the audio thread: it never blocks and never allocates.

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

  // Output thread. Afterwards the state is that of the next sample to render: a tick that
  // begins there has already begun.
  void Render(int16_t* out, size_t count);
  bool Idle() const { return sequencer_.Idle(); }
  uint64_t SamplePosition() const { return sample_; }
  uint64_t SamplesToNextTick() const { return next_tick_sample_ - sample_; }
  int SampleRateHz() const { return sample_rate_hz_; }

 private:
  void BeginTick();
  bool SoundFollows() const;

  ToneQueue& queue_;
  ToneSequencer sequencer_;
  SquareSynth synth_;
  const int sample_rate_hz_;
  uint64_t sample_ = 0;  // the next sample to render
  uint64_t tick_ = 0;    // the tick that sample belongs to
  uint64_t next_tick_sample_;
};
