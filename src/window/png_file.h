#pragma once

// Pictures of the window's drawing as PNG files (8-bit RGB, compressed with zlib).

#include <cstdint>
#include <filesystem>
#include <vector>

// `pixels` are 0xRRGGBB, row after row; throws std::runtime_error when the file cannot be written.
void WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint32_t>& pixels);
