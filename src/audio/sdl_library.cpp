#include "audio/sdl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// The name the runtime package installs (libsdl2-2.0-0), whatever the development files say.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

struct Loaded {
  SdlLibrary library{};
  bool ok = false;
  std::string error;
};

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (!function) error = std::string("no ") + name + " in " + kLibraryName;
  return function != nullptr;
}

Loaded Load() {
  Loaded loaded;
  // Never closed: SDL's threads and handlers may outlive any point at which it could be.
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    loaded.error = why ? why : std::string("cannot load ") + kLibraryName;
    return loaded;
  }
  SdlLibrary& sdl = loaded.library;
  std::string& error = loaded.error;
  loaded.ok = Resolve(handle, "SDL_LogSetOutputFunction", sdl.LogSetOutputFunction, error) &&
              Resolve(handle, "SDL_SetHint", sdl.SetHint, error) &&
              Resolve(handle, "SDL_InitSubSystem", sdl.InitSubSystem, error) &&
              Resolve(handle, "SDL_QuitSubSystem", sdl.QuitSubSystem, error) &&
              Resolve(handle, "SDL_WasInit", sdl.WasInit, error) &&
              Resolve(handle, "SDL_Quit", sdl.Quit, error) &&
              Resolve(handle, "SDL_GetError", sdl.GetError, error) &&
              Resolve(handle, "SDL_GetCurrentAudioDriver", sdl.GetCurrentAudioDriver, error) &&
              Resolve(handle, "SDL_OpenAudioDevice", sdl.OpenAudioDevice, error) &&
              Resolve(handle, "SDL_PauseAudioDevice", sdl.PauseAudioDevice, error) &&
              Resolve(handle, "SDL_CloseAudioDevice", sdl.CloseAudioDevice, error) &&
              Resolve(handle, "SDL_GetAudioDeviceStatus", sdl.GetAudioDeviceStatus, error);
  return loaded;
}

}  // namespace

const SdlLibrary* LoadSdlLibrary(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Load(); });
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}
