/*
 * Supplies the list of SDL functions that sound output needs and leaves the loading to the shared
 * SDL loader.
 */
#include "audio/sdl_audio_library.h"

namespace {

// The chain stops at the first function that cannot be resolved, so the table is complete only
// when this returns true.
bool Resolve(void* handle, SdlAudioLibrary& sdl, std::string& error) {
  return ResolveSdlCore(handle, sdl, error) &&
         ResolveSdl(handle, "SDL_LogSetOutputFunction", sdl.LogSetOutputFunction, error) &&
         ResolveSdl(handle, "SDL_GetCurrentAudioDriver", sdl.GetCurrentAudioDriver, error) &&
         ResolveSdl(handle, "SDL_OpenAudioDevice", sdl.OpenAudioDevice, error) &&
         ResolveSdl(handle, "SDL_PauseAudioDevice", sdl.PauseAudioDevice, error) &&
         ResolveSdl(handle, "SDL_CloseAudioDevice", sdl.CloseAudioDevice, error) &&
         ResolveSdl(handle, "SDL_GetAudioDeviceStatus", sdl.GetAudioDeviceStatus, error);
}

}  // namespace

const SdlAudioLibrary* LoadSdlAudioLibrary(std::string& error) {
  return LoadSdlTable(Resolve, error);
}
