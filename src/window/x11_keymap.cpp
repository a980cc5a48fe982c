/*
 * Asks the X server's keymap, through the Xlib that SDL loaded, whether any key gives Alt_R
 * unshifted.
 */
#include "window/x11_keymap.h"

#include <SDL_syswm.h>

#include "window/x11_library.h"

// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

bool RightAltIsAltGr(const SdlVideoLibrary& sdl, SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads this version before filling the struct; unset, the call can fail.
  SDL_VERSION(&info.version);
  if (sdl.GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  void* xlib = LoadedXlib();
  if (xlib == nullptr) return false;
  auto* keycode_of = XlibFunction<decltype(XKeysymToKeycode)>(xlib, "XKeysymToKeycode");
  auto* keysym_of = XlibFunction<decltype(XkbKeycodeToKeysym)>(xlib, "XkbKeycodeToKeysym");
  if (keycode_of == nullptr || keysym_of == nullptr) return false;
  Display* display = info.info.x11.display;
  const KeyCode alt = keycode_of(display, XK_Alt_R);
  // Keycode 0 means no key has Alt_R; the lookup back rejects a key with it only on another level
  // or group.
  return alt == 0 || keysym_of(display, alt, 0, 0) != XK_Alt_R;
}
