#pragma once

// The page's ToneOutput: the project's renderer at the audio context's rate.
//
// Where the browser has AudioWorklet, the renderer runs on the program's thread a little ahead of
// what the audio thread has played, and the worklet plays the samples from a queue: a busy page
// then only shortens the queue, it never misses the audio thread's deadline. The renderer runs a
// tick at a time while the player waits, and gives the player the thread back whenever the tick
// clock moves it on, so the player appends before the renderer reaches the end of the part now
// sounding, as the device's callback waits for the player natively. Rendering while the player is
// not waiting stops in a last tick with nothing queued, until the queue runs short. The samples
// are numbered on from one renderer to the next, and the worklet's reports tell when each is
// heard, so a frame held for its sound shows when the sound is heard.
//
// Elsewhere a ScriptProcessorNode's callback renders each buffer as it is asked for.
//
// Until the browser lets the context run (the first key or click), and where there is no Web Audio
// at all, the same renderer runs on the page's clock and its samples go nowhere: the ticks, and so
// the program's timing, stay the same. After a short silence the sound is parked (the context
// suspended, or the callback disconnected) until the next Start, so an idle page costs nothing.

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
  bool WaitForProgressFor(uint32_t seen, int timeout_ms) override;
  std::optional<uint64_t> TickSample(uint64_t tick) const override;
  int64_t HeardAtNs(uint64_t sample) const override;

  // The ScriptProcessorNode's callback: the next `count` samples, as floats for Web Audio.
  const float* Fill(int count);
  // The worklet's report of what it has played: renders ahead as far as its queue should reach.
  void Pump();
  bool HasSound() const { return has_sound_; }
  int SampleRateHz() const { return rate_hz_; }

 private:
  // Returns false when `deadline_ms` (on the page's clock; negative: none) came first.
  bool AwaitProgress(uint32_t seen, double deadline_ms);
  void RunSilentClock();
  void Rebase();
  void FollowContext();
  void RenderAhead(bool player_waiting);
  void HandOver();

  ToneQueue& queue_;
  const int opened_rate_hz_;
  const bool has_sound_;
  const bool worklet_;
  const int rate_hz_;
  // Made anew whenever sound starts from silence, so that a song's ticks fall on the same
  // samples as in the export, which starts its clock with the song: one tick is not a whole
  // number of samples, and a pass begun on another tick would have parts a sample longer or
  // shorter.
  std::optional<ToneRenderer> renderer_;
  uint64_t earlier_samples_ = 0;  // rendered by the renderers before this one
  // Where the page's clock stood when the renderer's samples last matched it.
  double base_ms_ = 0;
  uint64_t base_sample_ = 0;
  bool audio_was_running_ = false;
  uint64_t silent_samples_ = 0;  // rendered by the audio callback since the sound last ended
  bool parked_ = false;
  // The renderer's samples going to the worklet, as the stream numbered stream_, which began at
  // the renderer's sample stream_origin_.
  bool streaming_ = false;
  int stream_ = 0;
  uint64_t stream_origin_ = 0;
  bool stream_begun_ = false;     // its first samples handed over
  uint64_t stream_handed_ = 0;    // its samples handed over so far
  size_t pending_ = 0;            // rendered into samples_ and not handed over yet
  bool awaiting_player_ = false;  // the clock moved the player on, and it has not waited since
  bool player_sleeping_ = false;  // in WaitForProgress, the thread given back to the browser
  double idle_from_ms_ = -1;      // when the last sound ended, while nothing sounds
  std::vector<int16_t> samples_;
  std::vector<float> floats_;
};
