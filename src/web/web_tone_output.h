#pragma once

// The page's ToneOutput: the project's renderer at the audio context's rate, its samples handed
// to Web Audio by a ScriptProcessorNode, whose callback runs on the program's own thread while
// the program sleeps in the event loop. Until the browser lets the context run (the first key or
// click), and where there is no Web Audio at all, the same renderer runs on the page's clock and
// its samples go nowhere: the ticks, and so the program's timing, stay the same. After a short
// silence the callback is disconnected until the next Start, so an idle page costs nothing.

#include <cstdint>
#include <optional>
#include <vector>

#include "sound/tone_output.h"
#include "sound/tone_renderer.h"

class ToneQueue;

class WebToneOutput final : public ToneOutput {
 public:
  static constexpr int kBufferSamples = 512;
  static constexpr int kSilentRateHz = 48000;

  explicit WebToneOutput(ToneQueue& queue);

  void Start() override;
  void WaitForProgress(uint32_t seen) override;

  // The audio callback: the next `count` samples, as floats for Web Audio.
  const float* Fill(int count);
  bool HasSound() const { return has_sound_; }
  int SampleRateHz() const { return rate_hz_; }

 private:
  void RunSilentClock();
  void Rebase();

  ToneQueue& queue_;
  const int opened_rate_hz_;
  const bool has_sound_;
  const int rate_hz_;
  // Made anew whenever sound starts from silence, so that a song's ticks fall on the same
  // samples as in the export, which starts its clock with the song: one tick is not a whole
  // number of samples, and a pass begun on another tick would have parts a sample longer or
  // shorter.
  std::optional<ToneRenderer> renderer_;
  // Where the page's clock stood when the renderer's samples last matched it.
  double base_ms_ = 0;
  uint64_t base_sample_ = 0;
  bool audio_was_running_ = false;
  uint64_t silent_samples_ = 0;  // rendered by the audio callback since the sound last ended
  bool parked_ = false;
  std::vector<int16_t> samples_;
  std::vector<float> floats_;
};
