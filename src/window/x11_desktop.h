#pragma once

// What the X display knows and SDL does not tell: what the key SDL calls Right Alt is (SDL
// reports AltGr, ISO_Level3_Shift, under that name too), and whether a window manager will
// grant full screen.

#include "window/sdl_video_library.h"

// True when the keymap has no Alt_R key, so that Right Alt is AltGr (or Mode_switch), which
// types characters; false when it is an Alt key. Where there is no X keymap to ask (Wayland), true:
// losing the characters AltGr types is worse than losing Right Alt's combinations.
bool RightAltIsAltGr(const SdlVideoLibrary& sdl, SDL_Window* window);

// False when the window is on an X display where no window manager follows full-screen
// requests, which SDL then believes granted all the same; true elsewhere.
bool FullScreenGranted(const SdlVideoLibrary& sdl, SDL_Window* window);
