#pragma once

// What the X keymap says of the key SDL calls Right Alt: SDL reports AltGr (ISO_Level3_Shift)
// under that name too.

#include "window/sdl_video_library.h"

// True when the keymap has no Alt_R key, so that Right Alt is AltGr (or Mode_switch), which
// types characters; false when it is an Alt key, or when the window is not on X11.
bool RightAltIsAltGr(const SdlVideoLibrary& sdl, SDL_Window* window);
