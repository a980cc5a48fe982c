#pragma once

// Sound through SDL2's audio callback: 48000 Hz asked for (the rate obtained is used), mono,
// signed 16-bit. SDL is loaded at run time (sdl_library.h) by the first Open. The callback renders
// from the tone queue and never blocks or allocates; the player's waits sleep on the queue's
// progress count.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sound/tone_output.h"
#include "sound/tone_renderer.h"

class ToneQueue;
struct SdlLibrary;

class SdlToneOutput final : public ToneOutput {
 public:
  struct Options {
    // SDL's dummy driver plays nothing; only a caller that asked for it on purpose takes it.
    bool accept_dummy_driver = false;
    uint16_t buffer_samples = 256;
  };

  // Opens the default sound device, or returns null and says why in `error`.
  static std::unique_ptr<SdlToneOutput> Open(ToneQueue& queue, const Options& options,
                                             std::string& error);
  ~SdlToneOutput() override;
  SdlToneOutput(const SdlToneOutput&) = delete;
  SdlToneOutput& operator=(const SdlToneOutput&) = delete;

  void Start() override;
  void WaitForProgress(uint32_t seen) override;
  int SampleRateHz() const { return renderer_->SampleRateHz(); }

 private:
  SdlToneOutput(ToneQueue& queue, const SdlLibrary& sdl) : queue_(queue), sdl_(sdl) {}
  static void FillBuffer(void* self, uint8_t* stream, int bytes);

  ToneQueue& queue_;
  const SdlLibrary& sdl_;
  std::optional<ToneRenderer> renderer_;  // set once the rate is known, before sound starts
  uint32_t device_ = 0;
};
