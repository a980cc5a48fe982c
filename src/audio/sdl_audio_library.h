#pragma once

// SDL2's audio, loaded at run time on the thread that opens the sound device, so the main menu
// is drawn while SDL loads. SDL's own headers give the types.

#include <SDL.h>

#include <string>

struct SdlAudioLibrary {
  decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction;
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_WasInit) WasInit;
  decltype(&SDL_Quit) Quit;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
};

// Loads the library once for the whole run and keeps it; null with `error` set when it cannot.
const SdlAudioLibrary* LoadSdlAudioLibrary(std::string& error);
