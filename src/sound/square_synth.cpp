#include "sound/square_synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRampSeconds = 0.0015;

// The PolyBLEP correction at phase `t` from an edge at phase 0 (just after it for small `t`, just
// before the next for `t` near 1), with `dt` periods per sample.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    const double x = t / dt;
    return x + x - x * x - 1;
  }
  if (t > 1 - dt) {
    const double x = (t - 1) / dt;
    return x * x + x + x + 1;
  }
  return 0;
}

int16_t Rounded(double value) {
  return static_cast<int16_t>(value < 0 ? value - 0.5 : value + 0.5);
}

}  // namespace

SquareSynth::SquareSynth(int sample_rate_hz)
    : sample_rate_hz_(sample_rate_hz),
      ramp_samples_(std::max(1, static_cast<int>(std::lround(sample_rate_hz * kRampSeconds)))) {}

void SquareSynth::BeginPart(double frequency_hz, uint64_t samples) {
  const bool was_full = sounding_ && ended_at_full_level_;
  sounding_ = frequency_hz > 0;
  phase_step_ = frequency_hz / sample_rate_hz_;
  ramp_in_ = !was_full;
  ramp_out_ = false;
  end_decided_ = false;
  ended_at_full_level_ = false;
  samples_done_ = 0;
  samples_left_ = samples;
}

void SquareSynth::Render(int16_t* out, size_t count, bool sound_follows) {
  if (!sounding_) {
    std::fill(out, out + count, int16_t{0});
    return;
  }
  const uint64_t ramp = static_cast<uint64_t>(ramp_samples_);
  const double ramp_steps = ramp + 1.0;
  while (count > 0) {
    if (!end_decided_ && samples_left_ <= ramp) {
      end_decided_ = true;
      ramp_out_ = !sound_follows;
      ended_at_full_level_ = sound_follows;
    }
    // A stretch over which the gain follows one rule: up to the end of the ramp in, or to where
    // the end must be decided.
    const bool ramping_in = ramp_in_ && samples_done_ < ramp;
    uint64_t run = count;
    if (ramping_in) run = std::min(run, ramp - samples_done_);
    if (!end_decided_) run = std::min(run, samples_left_ - ramp);
    if (ramping_in || ramp_out_) {
      for (uint64_t i = 0; i < run; ++i) {
        double gain = ramping_in ? (samples_done_ + i + 1) / ramp_steps : 1;
        if (ramp_out_) gain = std::min(gain, (samples_left_ - i) / ramp_steps);
        out[i] = Rounded(kPeakLevel * gain * NextWaveSample());
      }
    } else {
      for (uint64_t i = 0; i < run; ++i) out[i] = Rounded(kPeakLevel * NextWaveSample());
    }
    out += run;
    count -= run;
    samples_done_ += run;
    samples_left_ -= std::min(run, samples_left_);
  }
}

double SquareSynth::NextWaveSample() {
  const double dt = phase_step_;
  double value = phase_ < 0.5 ? 1 : -1;
  value += PolyBlep(phase_, dt);
  double falling = phase_ + 0.5;
  if (falling >= 1) falling -= 1;
  value -= PolyBlep(falling, dt);
  phase_ += dt;
  if (phase_ >= 1) phase_ -= 1;
  return value;
}
