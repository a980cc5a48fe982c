/*
 * Loads SDL2 at run time and looks up its functions by name. LoadSdlLibrary runs Load once and
 * keeps the outcome, good or bad, in a static; Load opens the library through OpenSdl and fills
 * the table entry by entry.
 */
#include "audio/sdl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// The name the runtime package installs (libsdl2-2.0-0), whatever the development files say.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

// The table is handed out only when ok is set; otherwise error holds the reason.
struct Loaded {
  SdlLibrary library{};
  bool ok = false;
  std::string error;
};

Loaded Load() {
  Loaded loaded;
  void* handle = OpenSdl(loaded.error);
  if (!handle) return loaded;
  SdlLibrary& sdl = loaded.library;
  std::string& error = loaded.error;
  // The first missing function ends the chain and leaves ok false.
  loaded.ok = ResolveSdl(handle, "SDL_LogSetOutputFunction", sdl.LogSetOutputFunction, error) &&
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
  // The handle is not closed, because the resolved pointers stay valid only while the library is
  // loaded.
  return loaded;
}

}  // namespace

const SdlLibrary* LoadSdlLibrary(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;
  // Threads arriving together wait for the one load. A failure is kept as well: later calls get
  // the same error without another try.
  std::call_once(once, [] { loaded = Load(); });
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.library;
}

void* OpenSdl(std::string& error) {
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call.
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror may return null, and a std::string must not be built from that.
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
