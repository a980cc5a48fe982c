#pragma once

// The Xlib that SDL's video loaded into the process, for the few things SDL does not do: its
// functions looked up by name, never a copy of our own (which would know no connection).

#include <dlfcn.h>

// The library's handle while SDL keeps it loaded, or null (SDL on another video driver).
inline void* LoadedXlib() {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib != nullptr) dlclose(xlib);  // SDL holds it; this handle only looks things up
  return xlib;
}

template <typename Function>
Function* XlibFunction(void* xlib, const char* name) {
  return reinterpret_cast<Function*>(dlsym(xlib, name));
}
