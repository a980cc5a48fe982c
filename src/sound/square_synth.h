#pragma once

// A band-limited square wave (PolyBLEP edges) whose phase runs on from one sound to the next.
// Where a sound starts from silence or ends into it, a ramp of about 1.5 ms inside the sound's
// own samples keeps the edge from clicking, so a part still lasts exactly its samples.

#include <cstddef>
#include <cstdint>

class SquareSynth {
 public:
  static constexpr double kPeakLevel = 8192;  // about -12 dBFS

  explicit SquareSynth(int sample_rate_hz);

  // How long before a sound's end it must know whether another sound follows.
  int RampSamples() const { return ramp_samples_; }
  // A part begins that lasts `samples` samples; frequency 0 is silence.
  void BeginPart(double frequency_hz, uint64_t samples);
  // The next `count` samples of the part. `sound_follows` tells whether the part after this one
  // sounds; it is taken once, when the ramp at the end would begin.
  void Render(int16_t* out, size_t count, bool sound_follows);

 private:
  double NextWaveSample();

  const double sample_rate_hz_;
  const int ramp_samples_;
  double phase_ = 0;       // 0 to 1 over a period; rising edge at 0, falling at 0.5
  double phase_step_ = 0;  // periods per sample
  bool sounding_ = false;
  bool ramp_in_ = false;
  bool ramp_out_ = false;
  bool end_decided_ = false;
  bool ended_at_full_level_ = false;  // the last sound ran on into the next without a ramp
  uint64_t samples_done_ = 0;
  uint64_t samples_left_ = 0;
};
