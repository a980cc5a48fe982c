#pragma once

// Screenshots as xwd writes them (the X Window Dump format), read into 0xRRGGBB pixels.

#include <cstdint>
#include <string_view>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // row after row
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a true-colour dump of 24 or 32 bits a pixel; throws std::runtime_error for anything else.
RgbImage ParseXwd(std::string_view data);
