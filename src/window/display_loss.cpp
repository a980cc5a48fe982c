#include "window/display_loss.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

// The hang-up's own handler does the ending; this thread only waits for it. Xlib ends the
// process if a handler of a broken connection returns.
[[noreturn]] void EndAsHangUp() {
  kill(getpid(), SIGHUP);
  for (;;) pause();
}

[[noreturn]] int ConnectionBroken(Display*) {
  EndAsHangUp();
}

// Xlib's default for a refused request also exits; the usual cause is a window that another
// client destroyed, which leaves nothing to draw on either.
[[noreturn]] int RequestRefused(Display*, XErrorEvent*) {
  EndAsHangUp();
}

template <typename Function>
Function* Find(void* library, const char* name) {
  return reinterpret_cast<Function*>(dlsym(library, name));
}

}  // namespace

void EndAsHangUpWhenDisplayLost() {
  // Only the copy SDL already uses: loading one of our own would watch no connection.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  if (auto* set = Find<decltype(XSetIOErrorHandler)>(xlib, "XSetIOErrorHandler")) {
    set(ConnectionBroken);
  }
  if (auto* set = Find<decltype(XSetErrorHandler)>(xlib, "XSetErrorHandler")) {
    set(RequestRefused);
  }
  dlclose(xlib);  // SDL keeps it loaded
}
