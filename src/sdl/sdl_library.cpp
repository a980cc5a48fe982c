#include "sdl/sdl_library.h"

#include <dlfcn.h>

namespace {

// The name the runtime package installs (libsdl2-2.0-0), whatever the development files say.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

}  // namespace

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
