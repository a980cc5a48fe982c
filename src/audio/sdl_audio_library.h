#pragma once

// SDL2's audio, loaded at run time on the thread that opens the sound device, so the main menu
// is drawn while SDL loads. SDL's own headers give the types.

#include <SDL.h>

#include <string>

#include "sdl/sdl_library.h"

struct SdlAudioLibrary : SdlCoreFunctions {
  decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
};

// Loads the library once for the whole run and keeps it; null with `error` set when it cannot.
const SdlAudioLibrary* LoadSdlAudioLibrary(std::string& error);
