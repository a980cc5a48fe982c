#include "audio/sdl_tone_output.h"

#include <SDL.h>

#include <cstring>

#include "audio/quiet_alsa.h"
#include "sound/signal_block.h"
#include "sound/tone_queue.h"

namespace {

constexpr int kWantedRateHz = 48000;

// SDL logs a line of its own now and then (the disk driver does on opening); the screen is ours.
void DiscardLog(void*, int, SDL_LogPriority, const char*) {}

std::string SdlError() {
  const char* error = SDL_GetError();
  return error && *error ? error : "unknown error";
}

void QuitAudio() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace

std::unique_ptr<SdlToneOutput> SdlToneOutput::Open(ToneQueue& queue, const Options& options,
                                                   std::string& error) {
  // SDL starts its threads in here; they keep this thread's mask.
  const ProgramSignalsBlocked blocked;
  SDL_LogSetOutputFunction(DiscardLog, nullptr);
  QuietAlsaMessages();
  // Break, SIGTERM and SIGHUP belong to the program: it must restore the terminal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SdlError();
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!options.accept_dummy_driver && driver && std::strcmp(driver, "dummy") == 0) {
    error = "only the dummy driver, which plays nothing";
    QuitAudio();
    return nullptr;
  }
  std::unique_ptr<SdlToneOutput> output(new SdlToneOutput(queue));
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = options.buffer_samples;
  wanted.callback = FillBuffer;
  wanted.userdata = output.get();
  SDL_AudioSpec obtained{};
  output->device_ =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (output->device_ == 0) {
    error = SdlError();
    QuitAudio();
    return nullptr;
  }
  // The device starts paused, so the callback cannot run before the renderer exists.
  output->renderer_.emplace(queue, obtained.freq);
  SDL_PauseAudioDevice(output->device_, 0);
  return output;
}

SdlToneOutput::~SdlToneOutput() {
  SDL_CloseAudioDevice(device_);
  QuitAudio();
}

void SdlToneOutput::Start() {
  renderer_->Start();
}

void SdlToneOutput::WaitForProgress(uint32_t seen) {
  queue_.AwaitProgress(seen);
}

void SdlToneOutput::FillBuffer(void* self, uint8_t* stream, int bytes) {
  // Mono signed 16-bit in the machine's byte order, as asked for; SDL converts if it must.
  int16_t* samples = reinterpret_cast<int16_t*>(stream);
  static_cast<SdlToneOutput*>(self)->renderer_->Render(samples, static_cast<size_t>(bytes) / 2);
}
