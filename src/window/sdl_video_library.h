#pragma once

// SDL2's video loaded at run time, only when the window is chosen, instead of linked: a start in
// the terminal then never loads SDL and the dozens of libraries it pulls in (X11, Wayland,
// PulseAudio, ...). SDL's own headers give the types. The sound output loads the same library
// on its own thread; the loader shares it, and SDL's state with it.

#include <SDL.h>

#include <string>

#include "sdl/sdl_library.h"

// In SDL_syswm.h, which brings X11's headers with it: only where it is used.
struct SDL_SysWMinfo;

struct SdlVideoLibrary : SdlCoreFunctions {
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
  decltype(&SDL_GetDisplayBounds) GetDisplayBounds;
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
  decltype(&SDL_CreateWindow) CreateWindow;
  decltype(&SDL_DestroyWindow) DestroyWindow;
  decltype(&SDL_SetWindowMinimumSize) SetWindowMinimumSize;
  decltype(&SDL_SetWindowTitle) SetWindowTitle;
  decltype(&SDL_SetWindowIcon) SetWindowIcon;
  decltype(&SDL_CreateRGBSurfaceWithFormatFrom) CreateRGBSurfaceWithFormatFrom;
  decltype(&SDL_FreeSurface) FreeSurface;
  decltype(&SDL_GetWindowFlags) GetWindowFlags;
  decltype(&SDL_SetWindowFullscreen) SetWindowFullscreen;
  decltype(&SDL_GetWindowDisplayIndex) GetWindowDisplayIndex;
  decltype(&SDL_GetWindowPosition) GetWindowPosition;
  decltype(&SDL_SetWindowPosition) SetWindowPosition;
  decltype(&SDL_GetWindowSize) GetWindowSize;
  decltype(&SDL_SetWindowSize) SetWindowSize;
  decltype(&SDL_GetWindowSurface) GetWindowSurface;
  decltype(&SDL_UpdateWindowSurface) UpdateWindowSurface;
  decltype(&SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects;
  decltype(&SDL_LockSurface) LockSurface;
  decltype(&SDL_UnlockSurface) UnlockSurface;
  decltype(&SDL_ConvertPixels) ConvertPixels;
  decltype(&SDL_StartTextInput) StartTextInput;
  decltype(&SDL_PollEvent) PollEvent;
  decltype(&SDL_WaitEvent) WaitEvent;
  decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
  decltype(&SDL_PushEvent) PushEvent;
  decltype(&SDL_RegisterEvents) RegisterEvents;
  SDL_bool (*GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info);
};

// Loads the library once for the whole run and keeps it; null with `error` set when it cannot.
const SdlVideoLibrary* LoadSdlVideoLibrary(std::string& error);
