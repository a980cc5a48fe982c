#include "window/sdl_video_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// The name the runtime package installs (libsdl2-2.0-0), whatever the development files say.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

struct Loaded {
  SdlVideoLibrary library{};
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
  SdlVideoLibrary& sdl = loaded.library;
  std::string& error = loaded.error;
  loaded.ok =
      Resolve(handle, "SDL_SetHint", sdl.SetHint, error) &&
      Resolve(handle, "SDL_InitSubSystem", sdl.InitSubSystem, error) &&
      Resolve(handle, "SDL_QuitSubSystem", sdl.QuitSubSystem, error) &&
      Resolve(handle, "SDL_WasInit", sdl.WasInit, error) &&
      Resolve(handle, "SDL_Quit", sdl.Quit, error) &&
      Resolve(handle, "SDL_GetError", sdl.GetError, error) &&
      Resolve(handle, "SDL_GetCurrentVideoDriver", sdl.GetCurrentVideoDriver, error) &&
      Resolve(handle, "SDL_GetDisplayBounds", sdl.GetDisplayBounds, error) &&
      Resolve(handle, "SDL_GetDisplayUsableBounds", sdl.GetDisplayUsableBounds, error) &&
      Resolve(handle, "SDL_CreateWindow", sdl.CreateWindow, error) &&
      Resolve(handle, "SDL_DestroyWindow", sdl.DestroyWindow, error) &&
      Resolve(handle, "SDL_SetWindowMinimumSize", sdl.SetWindowMinimumSize, error) &&
      Resolve(handle, "SDL_SetWindowTitle", sdl.SetWindowTitle, error) &&
      Resolve(handle, "SDL_GetWindowFlags", sdl.GetWindowFlags, error) &&
      Resolve(handle, "SDL_SetWindowFullscreen", sdl.SetWindowFullscreen, error) &&
      Resolve(handle, "SDL_GetWindowSurface", sdl.GetWindowSurface, error) &&
      Resolve(handle, "SDL_UpdateWindowSurface", sdl.UpdateWindowSurface, error) &&
      Resolve(handle, "SDL_UpdateWindowSurfaceRects", sdl.UpdateWindowSurfaceRects, error) &&
      Resolve(handle, "SDL_LockSurface", sdl.LockSurface, error) &&
      Resolve(handle, "SDL_UnlockSurface", sdl.UnlockSurface, error) &&
      Resolve(handle, "SDL_ConvertPixels", sdl.ConvertPixels, error) &&
      Resolve(handle, "SDL_StartTextInput", sdl.StartTextInput, error) &&
      Resolve(handle, "SDL_PollEvent", sdl.PollEvent, error) &&
      Resolve(handle, "SDL_WaitEvent", sdl.WaitEvent, error) &&
      Resolve(handle, "SDL_WaitEventTimeout", sdl.WaitEventTimeout, error) &&
      Resolve(handle, "SDL_PushEvent", sdl.PushEvent, error) &&
      Resolve(handle, "SDL_RegisterEvents", sdl.RegisterEvents, error);
  return loaded;
}

}  // namespace

const SdlVideoLibrary* LoadSdlVideoLibrary(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Load(); });
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}
