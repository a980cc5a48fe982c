/*
 * Fills a table of SDL function pointers by name from a library opened at run time, so that the
 * window code calls SDL through the table and not through linked symbols. The shared loader gets
 * Resolve as a callback and runs it on the handle it has opened. The outcome comes back as a
 * pointer to the table, or null with the reason in `error`, which SdlVideo turns into an
 * exception.
 */
#include "window/sdl_video_library.h"

namespace {

// One name that cannot be found fails the whole table: the && chain stops there and leaves the
// later pointers unfilled, so a table is fit for use only after true.
bool Resolve(void* handle, SdlVideoLibrary& sdl, std::string& error) {
  // The shared core functions come first, then the video ones. A field added to SdlVideoLibrary
  // needs its own line here, and the compiler cannot check that the quoted name belongs to the
  // field beside it.
  return ResolveSdlCore(handle, sdl, error) &&
         ResolveSdl(handle, "SDL_GetCurrentVideoDriver", sdl.GetCurrentVideoDriver, error) &&
         ResolveSdl(handle, "SDL_GetDisplayBounds", sdl.GetDisplayBounds, error) &&
         ResolveSdl(handle, "SDL_GetDisplayUsableBounds", sdl.GetDisplayUsableBounds, error) &&
         ResolveSdl(handle, "SDL_CreateWindow", sdl.CreateWindow, error) &&
         ResolveSdl(handle, "SDL_DestroyWindow", sdl.DestroyWindow, error) &&
         ResolveSdl(handle, "SDL_SetWindowMinimumSize", sdl.SetWindowMinimumSize, error) &&
         ResolveSdl(handle, "SDL_SetWindowTitle", sdl.SetWindowTitle, error) &&
         ResolveSdl(handle, "SDL_SetWindowIcon", sdl.SetWindowIcon, error) &&
         ResolveSdl(handle, "SDL_CreateRGBSurfaceWithFormatFrom",
                    sdl.CreateRGBSurfaceWithFormatFrom, error) &&
         ResolveSdl(handle, "SDL_FreeSurface", sdl.FreeSurface, error) &&
         ResolveSdl(handle, "SDL_GetWindowFlags", sdl.GetWindowFlags, error) &&
         ResolveSdl(handle, "SDL_SetWindowFullscreen", sdl.SetWindowFullscreen, error) &&
         ResolveSdl(handle, "SDL_GetWindowDisplayIndex", sdl.GetWindowDisplayIndex, error) &&
         ResolveSdl(handle, "SDL_GetWindowPosition", sdl.GetWindowPosition, error) &&
         ResolveSdl(handle, "SDL_SetWindowPosition", sdl.SetWindowPosition, error) &&
         ResolveSdl(handle, "SDL_GetWindowSize", sdl.GetWindowSize, error) &&
         ResolveSdl(handle, "SDL_SetWindowSize", sdl.SetWindowSize, error) &&
         ResolveSdl(handle, "SDL_GetWindowSurface", sdl.GetWindowSurface, error) &&
         ResolveSdl(handle, "SDL_UpdateWindowSurface", sdl.UpdateWindowSurface, error) &&
         ResolveSdl(handle, "SDL_UpdateWindowSurfaceRects", sdl.UpdateWindowSurfaceRects, error) &&
         ResolveSdl(handle, "SDL_LockSurface", sdl.LockSurface, error) &&
         ResolveSdl(handle, "SDL_UnlockSurface", sdl.UnlockSurface, error) &&
         ResolveSdl(handle, "SDL_ConvertPixels", sdl.ConvertPixels, error) &&
         ResolveSdl(handle, "SDL_StartTextInput", sdl.StartTextInput, error) &&
         ResolveSdl(handle, "SDL_PollEvent", sdl.PollEvent, error) &&
         ResolveSdl(handle, "SDL_WaitEvent", sdl.WaitEvent, error) &&
         ResolveSdl(handle, "SDL_WaitEventTimeout", sdl.WaitEventTimeout, error) &&
         ResolveSdl(handle, "SDL_PushEvent", sdl.PushEvent, error) &&
         ResolveSdl(handle, "SDL_RegisterEvents", sdl.RegisterEvents, error) &&
         ResolveSdl(handle, "SDL_GetWindowWMInfo", sdl.GetWindowWMInfo, error);
}

}  // namespace

// SdlVideo holds a reference to this table and calls through it even in its destructor, so the
// table has to outlive every window.
const SdlVideoLibrary* LoadSdlVideoLibrary(std::string& error) {
  return LoadSdlTable(Resolve, error);
}
