/*
 * Answers two questions about the keyboard and the window manager by asking the X server over
 * SDL's own connection. Xlib's functions are looked up at run time, and where the connection, the
 * library or a function is missing, both answers fall back to true.
 */
#include "window/x11_desktop.h"

#include <SDL_syswm.h>

#include "window/x11_library.h"

// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// SDL's X connection, or null when the window is elsewhere.
Display* XDisplayOf(const SdlVideoLibrary& sdl, SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to know which layout of the struct the caller was built with, so it must
  // be filled in before the call.
  SDL_VERSION(&info.version);
  if (sdl.GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  // The connection stays SDL's: use it, but never close it.
  return info.info.x11.display;
}

}  // namespace

bool RightAltIsAltGr(const SdlVideoLibrary& sdl, SDL_Window* window) {
  Display* display = XDisplayOf(sdl, window);
  void* xlib = LoadedXlib();
  if (display == nullptr || xlib == nullptr) return true;
  auto* keycode_of = XlibFunction<decltype(XKeysymToKeycode)>(xlib, "XKeysymToKeycode");
  auto* keysym_of = XlibFunction<decltype(XkbKeycodeToKeysym)>(xlib, "XkbKeycodeToKeysym");
  if (keycode_of == nullptr || keysym_of == nullptr) return true;
  const KeyCode alt = keycode_of(display, XK_Alt_R);
  // Keycode 0 means no key carries Alt_R. Otherwise the key must give Alt_R in its first group
  // without Shift; one that has it only on another level counts as AltGr.
  return alt == 0 || keysym_of(display, alt, 0, 0) != XK_Alt_R;
}

bool FullScreenGranted(const SdlVideoLibrary& sdl, SDL_Window* window) {
  Display* display = XDisplayOf(sdl, window);
  void* xlib = LoadedXlib();
  if (display == nullptr || xlib == nullptr) return true;
  auto* atom_of = XlibFunction<decltype(XInternAtom)>(xlib, "XInternAtom");
  auto* get_property = XlibFunction<decltype(XGetWindowProperty)>(xlib, "XGetWindowProperty");
  auto* free = XlibFunction<decltype(XFree)>(xlib, "XFree");
  if (atom_of == nullptr || get_property == nullptr || free == nullptr) return true;
  // A window manager lists the requests it follows on the root window.
  const Atom supported = atom_of(display, "_NET_SUPPORTED", False);
  const Atom full_screen = atom_of(display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads at most 4096 atoms from the start of the list. A root window without the property still
  // gives Success, but with type None, so the check below leaves the answer false.
  if (get_property(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type,
                   &format, &count, &after, &data) != Success) {
    return false;
  }
  bool granted = false;
  // Xlib hands over format 32 items as an array of longs, even where a long has 64 bits, which is
  // why the cast to Atom fits.
  if (data != nullptr && type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) granted = granted || atoms[i] == full_screen;
  }
  // Xlib allocated the list, so XFree must release it, and only after the loop has read it.
  if (data != nullptr) free(data);
  return granted;
}
