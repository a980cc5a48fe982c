#include "audio/sdl_tone_output.h"

#include <cstring>

#include "audio/quiet_alsa.h"
#include "audio/sdl_library.h"
#include "sound/signal_block.h"
#include "sound/tone_queue.h"

namespace {

constexpr int kWantedRateHz = 48000;

// SDL logs a line of its own now and then (the disk driver does on opening); the screen is ours.
void DiscardLog(void*, int, SDL_LogPriority, const char*) {}

std::string SdlError(const SdlLibrary& sdl) {
  const char* error = sdl.GetError();
  return error && *error ? error : "unknown error";
}

void QuitAudio(const SdlLibrary& sdl) {
  sdl.QuitSubSystem(SDL_INIT_AUDIO);
  if (sdl.WasInit(0) == 0) sdl.Quit();
}

}  // namespace

std::unique_ptr<SdlToneOutput> SdlToneOutput::Open(ToneQueue& queue, const Options& options,
                                                   std::string& error) {
  // SDL starts its threads in here; they keep this thread's mask.
  const ProgramSignalsBlocked blocked;
  const SdlLibrary* sdl = LoadSdlLibrary(error);
  if (!sdl) return nullptr;
  sdl->LogSetOutputFunction(DiscardLog, nullptr);
  QuietAlsaMessages();
  // Break, SIGTERM and SIGHUP belong to the program: it must restore the terminal.
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SdlError(*sdl);
    return nullptr;
  }
  const char* driver = sdl->GetCurrentAudioDriver();
  if (!options.accept_dummy_driver && driver && std::strcmp(driver, "dummy") == 0) {
    error = "only the dummy driver, which plays nothing";
    QuitAudio(*sdl);
    return nullptr;
  }
  std::unique_ptr<SdlToneOutput> output(new SdlToneOutput(queue, *sdl));
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedRateHz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = options.buffer_samples;
  wanted.callback = FillBuffer;
  wanted.userdata = output.get();
  SDL_AudioSpec obtained{};
  output->device_ =
      sdl->OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (output->device_ == 0) {
    error = SdlError(*sdl);
    QuitAudio(*sdl);
    return nullptr;
  }
  // The device starts paused, so the callback cannot run before the renderer exists.
  output->renderer_.emplace(queue, obtained.freq);
  sdl->PauseAudioDevice(output->device_, 0);
  return output;
}

SdlToneOutput::~SdlToneOutput() {
  if (device_ != 0) sdl_.CloseAudioDevice(device_);
  QuitAudio(sdl_);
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
