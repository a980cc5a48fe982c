#include "audio/startup_tone_output.h"

#include <thread>

#include "audio/sdl_tone_output.h"
#include "sound/signal_block.h"
#include "sound/silent_tone_output.h"

struct StartupToneOutput::State {
  // Written by the opening thread only; read by the program's thread after joining it.
  std::unique_ptr<ToneOutput> output;
  std::string no_sound_reason;
  std::thread opening;

  ToneOutput& Opened() {
    if (opening.joinable()) opening.join();
    return *output;
  }
};

StartupToneOutput::StartupToneOutput(ToneQueue& queue) : state_(std::make_unique<State>()) {
  state_->opening = std::thread([&queue, state = state_.get()] {
    const ProgramSignalsBlocked blocked;  // and so the clock thread started here
    std::string error;
    state->output = SdlToneOutput::Open(queue, {}, error);
    if (!state->output) {
      state->output = std::make_unique<SilentToneOutput>(queue);
      state->no_sound_reason = "no sound device could be opened (SDL: " + error + ")";
    }
  });
}

StartupToneOutput::~StartupToneOutput() {
  state_->Opened();
}

void StartupToneOutput::Start() {
  state_->Opened().Start();
}

void StartupToneOutput::WaitForProgress(uint32_t seen) {
  state_->Opened().WaitForProgress(seen);
}

std::string StartupToneOutput::NoSoundReason() {
  state_->Opened();
  return state_->no_sound_reason;
}
