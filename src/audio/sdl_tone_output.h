#pragma once

// Sound through SDL2's audio callback: 48000 Hz asked for (the rate obtained is used), mono,
// signed 16-bit. SDL is loaded at run time (sdl_audio_library.h) by the first Open. The callback
// renders from the tone queue, its tick clock ahead of the samples by a buffer and at least
// 30 ms (sound/callback_lookahead.h), and never allocates; the player's waits sleep on the
// queue's progress count.
//
// The device plays a buffer from the moment the callback hands it over, after what the driver
// still holds from before: nothing for the disk driver (it writes the buffer out and then waits
// the buffer's time), a buffer for the drivers of sound cards and servers, which ask for the
// next buffer while the one before it plays. SDL 2 tells no more than that.
//
// Silence costs nothing: after a short silence the callback sleeps until the next Start, so the
// device's thread stops waking the machine; the note that wakes it is rendered at once.
//
// A device that stops asking for samples while sound is due (unplugged, a sound server gone) would
// hold every wait of the player for ever. A wait that sees no callback for a while gives the
// device up: the output lets go of the queue for good and reports Lost(), and the caller carries
// on with the silent clock from ClockPosition().

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sound/tone_output.h"
#include "sound/tone_renderer.h"

class ToneQueue;
struct SdlAudioLibrary;

class SdlToneOutput final : public ToneOutput {
 public:
  struct Options {
    // SDL's dummy driver plays nothing; only a caller that asked for it on purpose takes it.
    bool accept_dummy_driver = false;
    // Asked for; the device may grant another size. When SDL_AUDIO_SAMPLES is set, SDL's own
    // variable decides instead (tests use it to try the sizes sound servers grant).
    uint16_t buffer_samples = 256;
    // The device stays paused until Resume, so that a caller can still give it up unused.
    bool start_paused = false;
  };

  // Opens the default sound device, or returns null and says why in `error`.
  static std::unique_ptr<SdlToneOutput> Open(ToneQueue& queue, const Options& options,
                                             std::string& error);
  // Must not be called once Lost(): closing waits for the device's thread, which may never end.
  ~SdlToneOutput() override;
  SdlToneOutput(const SdlToneOutput&) = delete;
  SdlToneOutput& operator=(const SdlToneOutput&) = delete;

  void Start() override;
  // Also returns, without progress, once it has given the device up.
  void WaitForProgress(uint32_t seen) override;
  bool WaitForProgressFor(uint32_t seen, int timeout_ms) override;
  void Resume();
  // Gives the device up if it has not called back for a while, now that nothing waits on it
  // (closing a device whose thread is stuck would wait for ever); true when it is lost.
  bool GiveUpIfStalled() override;
  bool Lost() const override { return callback_state_.load() == kAbandoned; }
  SequencerPosition ClockPosition() const override { return renderer_->ClockPosition(); }
  std::optional<uint64_t> TickSample(uint64_t tick) const override;
  int64_t HeardAtNs(uint64_t sample) const override;
  int SampleRateHz() const { return renderer_->SampleRateHz(); }
  int BufferSamples() const { return buffer_samples_; }
  // For measuring the sound path: samples the callback has rendered so far, the silence it let in
  // between parts, and where the first and the latest part rendered began and the last one ended.
  uint64_t SamplesRendered() const { return samples_rendered_.load(); }
  uint64_t SilenceBetweenPartsSamples() const { return silence_between_parts_.load(); }
  uint64_t FirstPartStartSample() const { return first_start_.load(); }
  uint64_t LatestPartStartSample() const { return latest_start_.load(); }
  uint64_t LatestPartEndSample() const { return latest_end_.load(); }
  // Every part taken has been rendered to its end and handed to the device. The clock runs ahead
  // of the samples, so this comes a while after the queue ran empty.
  bool AllRendered() const { return all_rendered_.load(); }
  // The callback sleeps in a silence until the next Start.
  bool Asleep() const { return asleep_.load(); }

 private:
  enum CallbackState : int { kBetween, kRendering, kAbandoned };

  SdlToneOutput(ToneQueue& queue, const SdlAudioLibrary& sdl) : queue_(queue), sdl_(sdl) {}
  static void FillBuffer(void* self, uint8_t* stream, int bytes);
  void Fill(int16_t* out, size_t count);
  void SleepWhileSilent();
  bool DeviceGone() const;
  bool Stalled() const;

  ToneQueue& queue_;
  const SdlAudioLibrary& sdl_;
  std::optional<ToneRenderer> renderer_;  // set once the rate is known, before sound starts
  uint32_t device_ = 0;
  int buffer_samples_ = 0;
  uint64_t park_after_samples_ = 0;
  uint64_t silent_samples_ = 0;  // callback only: rendered since the last sound ended
  int64_t held_by_driver_ns_ = 0;
  // The callback's turn and the wait that gives the device up exclude each other through this.
  std::atomic<int> callback_state_{kBetween};
  std::atomic<uint64_t> last_callback_ns_{0};  // callback (and Start, which wakes it)
  std::atomic<uint64_t> samples_rendered_{0};  // callback, and the three below
  std::atomic<uint64_t> silence_between_parts_{0};
  std::atomic<uint64_t> first_start_{0};
  std::atomic<uint64_t> latest_start_{0};
  std::atomic<uint64_t> latest_end_{0};
  // When sample 0 would have been heard, by the latest callback's hand-over: callback.
  std::atomic<int64_t> heard_epoch_ns_{0};
  std::atomic<bool> all_rendered_{true};  // callback
  std::atomic<bool> asleep_{false};       // callback
  std::atomic<uint32_t> wake_count_{0};   // Start and the destructor; a sleeping callback waits
  std::atomic<bool> closing_{false};      // destructor
};
