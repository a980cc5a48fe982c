/*
 * Turns one glyph of the console font into pixels, into SVG text and into the icon of an SDL
 * window, which is made from the pixels. All take the same character and colour, so the pictures
 * agree.
 */
#include "window/program_icon.h"

#include <cstdio>

#include "textmode/palette.h"
#include "window/sdl_video_library.h"

namespace {

constexpr uint8_t kIconCharacter = 14;
constexpr int kIconColour = 2;
constexpr int kWindowIconSize = 64;

}  // namespace

std::vector<uint32_t> ProgramIcon(const ConsoleFont& font, int size) {
  // Size 64 gives blocks of 8, so column 63 reads glyph column 7. A size below 8 would make this
  // 0, and the loop divides by it.
  const int scale = size / kGlyphWidth;
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, VgaColour(0));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (font.Pixel(kIconCharacter, x / scale, y / scale)) {
        pixels[static_cast<size_t>(y) * size + x] = VgaColour(kIconColour);
      }
    }
  }
  return pixels;
}

std::string ProgramIconSvg(const ConsoleFont& font) {
  // Holds the #, six hex digits and the closing zero.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%06X", VgaColour(kIconColour));
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 8 8\" shape-rendering=\"crispEdges\">\n"
      "<rect width=\"8\" height=\"8\" fill=\"#000000\"/>\n";
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if (!font.Pixel(kIconCharacter, x, y)) continue;
      svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
             "\" width=\"1\" height=\"1\" fill=\"" + colour + "\"/>\n";
    }
  }
  return svg + "</svg>\n";
}

void SetProgramIcon(const SdlVideoLibrary& sdl, SDL_Window* window, const ConsoleFont& font) {
  std::vector<uint32_t> pixels = ProgramIcon(font, kWindowIconSize);
  // The surface uses the vector's memory without copying it, so `pixels` must outlive the surface.
  // The row length is in bytes: 64 * 4 = 256.
  SDL_Surface* icon =
      sdl.CreateRGBSurfaceWithFormatFrom(pixels.data(), kWindowIconSize, kWindowIconSize, 32,
                                         kWindowIconSize * 4, SDL_PIXELFORMAT_RGB888);
  if (icon == nullptr) return;
  // SDL copies the pixels for the window manager.
  sdl.SetWindowIcon(window, icon);
  sdl.FreeSurface(icon);
}
