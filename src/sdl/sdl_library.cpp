#include "sdl/sdl_library.h"

#include <dlfcn.h>

namespace {

// The name the runtime package installs (libsdl2-2.0-0), whatever the development files say.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

bool Resolve(void* handle, SdlLibrary& sdl, std::string& error) {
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

const SdlLibrary* LoadSdlLibrary(std::string& error) {
  return LoadSdlTable(Resolve, error);
}

void* OpenSdl(std::string& error) {
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = why ? why : std::string("cannot load ") + kLibraryName;
  }
  return handle;
}

void* SdlSymbol(void* handle, const char* name, std::string& error) {
  void* address = dlsym(handle, name);
  if (!address) error = std::string("no ") + name + " in " + kLibraryName;
  return address;
}
