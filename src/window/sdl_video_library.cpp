#include "window/sdl_video_library.h"

#include "sdl/sdl_library.h"

namespace {

bool Resolve(void* handle, SdlVideoLibrary& sdl, std::string& error) {
  return ResolveSdl(handle, "SDL_SetHint", sdl.SetHint, error) &&
         ResolveSdl(handle, "SDL_InitSubSystem", sdl.InitSubSystem, error) &&
         ResolveSdl(handle, "SDL_QuitSubSystem", sdl.QuitSubSystem, error) &&
         ResolveSdl(handle, "SDL_WasInit", sdl.WasInit, error) &&
         ResolveSdl(handle, "SDL_Quit", sdl.Quit, error) &&
         ResolveSdl(handle, "SDL_GetError", sdl.GetError, error) &&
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
         ResolveSdl(handle, "SDL_RegisterEvents", sdl.RegisterEvents, error);
}

}  // namespace

const SdlVideoLibrary* LoadSdlVideoLibrary(std::string& error) {
  return LoadSdlTable(Resolve, error);
}
