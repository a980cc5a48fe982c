#pragma once

// SDL2 loaded at run time instead of linked: SDL and the dozens of libraries it pulls in (X11,
// Wayland, PulseAudio, ...) then cost the program's start nothing. The sound and the window each
// keep a table of the functions they call, filled through this. SDL's own headers give the types.

#include <SDL.h>

#include <mutex>
#include <string>

// What every table holds: SDL's hints and errors, and the starting and ending of its parts.
struct SdlCoreFunctions {
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_WasInit) WasInit;
  decltype(&SDL_Quit) Quit;
  decltype(&SDL_GetError) GetError;
};

// The library, opened once for the run and never closed (SDL's threads and handlers may outlive
// any point at which it could be), or null with `error` set; and one function of it looked up,
// null with `error` set when it is missing.
void* OpenSdl(std::string& error);
void* SdlSymbol(void* handle, const char* name, std::string& error);
// A table of SDL's functions, filled once for the whole run by `resolve`; null with `error` set
// when SDL or one of the functions is missing.
template <typename Table>
const Table* LoadSdlTable(bool (*resolve)(void* handle, Table& table, std::string& error),
                          std::string& error) {
  struct Loaded {
    Table table{};
    bool ok = false;
    std::string error;
  };
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [resolve] {
    if (void* handle = OpenSdl(loaded.error)) {
      loaded.ok = resolve(handle, loaded.table, loaded.error);
    }
  });
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.table;
}

template <typename Function>
bool ResolveSdl(void* handle, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(SdlSymbol(handle, name, error));
  return function != nullptr;
}

// The functions every table holds; false with `error` set when one is missing.
bool ResolveSdlCore(void* handle, SdlCoreFunctions& core, std::string& error);
