#include "window/display_loss.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "window/x11_library.h"

// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

std::atomic<bool> g_ignore_refused{false};  // set on the main thread, read in Xlib's handler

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
int RequestRefused(Display*, XErrorEvent*) {
  if (!g_ignore_refused.load()) EndAsHangUp();
  return 0;
}

}  // namespace

void EndAsHangUpWhenDisplayLost() {
  void* xlib = LoadedXlib();
  if (xlib == nullptr) return;
  if (auto* set = XlibFunction<decltype(XSetIOErrorHandler)>(xlib, "XSetIOErrorHandler")) {
    set(ConnectionBroken);
  }
  if (auto* set = XlibFunction<decltype(XSetErrorHandler)>(xlib, "XSetErrorHandler")) {
    set(RequestRefused);
  }
}

void IgnoreRefusedRequests() {
  g_ignore_refused.store(true);
}
