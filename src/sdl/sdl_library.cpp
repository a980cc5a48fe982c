/*
 * Opens SDL2 with dlopen and looks its functions up by name. LoadSdlTable passes the handle from
 * OpenSdl to a resolve function, which can fill the shared entries through ResolveSdlCore.
 */
#include "sdl/sdl_library.h"

#include <dlfcn.h>

namespace {

// The name the runtime package installs (libsdl2-2.0-0), whatever the development files say.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

}  // namespace

void* OpenSdl(std::string& error) {
  // RTLD_NOW makes a missing dependency symbol fail here, where it can be reported, and not at
  // some later call.
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // Reading dlerror clears it, so it is called once and its result kept.
    const char* why = dlerror();
    error = why ? why : std::string("cannot load ") + kLibraryName;
  }
  return handle;
}

bool ResolveSdlCore(void* handle, SdlCoreFunctions& core, std::string& error) {
  // The chain stops at the first missing name, so error names that one and the later pointers are
  // not filled.
  return ResolveSdl(handle, "SDL_SetHint", core.SetHint, error) &&
         ResolveSdl(handle, "SDL_InitSubSystem", core.InitSubSystem, error) &&
         ResolveSdl(handle, "SDL_QuitSubSystem", core.QuitSubSystem, error) &&
         ResolveSdl(handle, "SDL_WasInit", core.WasInit, error) &&
         ResolveSdl(handle, "SDL_Quit", core.Quit, error) &&
         ResolveSdl(handle, "SDL_GetError", core.GetError, error);
}

void* SdlSymbol(void* handle, const char* name, std::string& error) {
  void* address = dlsym(handle, name);
  if (!address) error = std::string("no ") + name + " in " + kLibraryName;
  return address;
}
