#include "audio/sdl_audio_library.h"

#include "sdl/sdl_library.h"

namespace {

bool Resolve(void* handle, SdlAudioLibrary& sdl, std::string& error) {
  return ResolveSdl(handle, "SDL_LogSetOutputFunction", sdl.LogSetOutputFunction, error) &&
         ResolveSdl(handle, "SDL_SetHint", sdl.SetHint, error) &&
         ResolveSdl(handle, "SDL_InitSubSystem", sdl.InitSubSystem, error) &&
         ResolveSdl(handle, "SDL_QuitSubSystem", sdl.QuitSubSystem, error) &&
         ResolveSdl(handle, "SDL_WasInit", sdl.WasInit, error) &&
         ResolveSdl(handle, "SDL_Quit", sdl.Quit, error) &&
         ResolveSdl(handle, "SDL_GetError", sdl.GetError, error) &&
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
