/*
 * Decodes the output of xwd into 0xRRGGBB pixels. ParseXwd reads the header, checks the format and
 * the sizes against the data, puts each pixel together in the byte order the header names and has
 * Channel take out red, green and blue. Another version, another depth or a dump cut short throws
 * std::runtime_error.
 */
#include "xwd_image.h"

#include <stdexcept>

namespace {

// Fields of the header, each a 32-bit big-endian number.
enum Field {
  // The values count 32-bit fields, not bytes: kWidth = 4 stands for bytes 16 to 19.
  kHeaderSize = 0,
  kFileVersion = 1,
  kPixmapFormat = 2,
  kWidth = 4,
  kHeight = 5,
  kByteOrder = 7,
  kBitsPerPixel = 11,
  kBytesPerLine = 12,
  kRedMask = 14,
  kGreenMask = 15,
  kBlueMask = 16,
  kColourCount = 19,
  kFieldCount = 25,
};
constexpr uint32_t kVersion = 7;
constexpr uint32_t kZPixmap = 2;
constexpr size_t kColourEntrySize = 12;

uint32_t Big32(std::string_view data, size_t at) {
  uint32_t value = 0;
  // The cast keeps bytes from 0x80 up from being sign-extended into the higher bits.
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(data[at + i]);
  return value;
}

// The 8-bit value of the channel under `mask`.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  // Without a set bit the loop below would find nothing to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint32_t max = mask >> shift;
  // Scales to 255: a value of 16 under a five-bit mask gives 16 * 255 / 31 = 131.
  return ((pixel & mask) >> shift) * 255 / max;
}

}  // namespace

RgbImage ParseXwd(std::string_view data) {
  if (data.size() < kFieldCount * 4) throw std::runtime_error("xwd: header cut short");
  uint32_t header[kFieldCount];
  for (int i = 0; i < kFieldCount; ++i) header[i] = Big32(data, static_cast<size_t>(i) * 4);
  if (header[kFileVersion] != kVersion || header[kPixmapFormat] != kZPixmap) {
    throw std::runtime_error("xwd: not a version 7 ZPixmap dump");
  }
  const uint32_t bits = header[kBitsPerPixel];
  if (bits != 24 && bits != 32) throw std::runtime_error("xwd: not 24 or 32 bits a pixel");
  RgbImage image;
  image.width = static_cast<int>(header[kWidth]);
  image.height = static_cast<int>(header[kHeight]);
  const size_t line = header[kBytesPerLine];
  // The colour table lies between header and pixels and has to be skipped.
  const size_t start = header[kHeaderSize] + header[kColourCount] * kColourEntrySize;
  const size_t bytes = bits / 8;
  if (start > data.size() || (data.size() - start) / line < static_cast<size_t>(image.height) ||
      line < bytes * image.width) {
    throw std::runtime_error("xwd: pixels cut short");
  }
  const bool most_significant_first = header[kByteOrder] == 1;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const size_t at = start + y * line + x * bytes;
      uint32_t pixel = 0;
      for (size_t i = 0; i < bytes; ++i) {
        const uint32_t byte = static_cast<uint8_t>(data[at + i]);
        // With the least significant byte first, 33 22 11 00 becomes 0x00112233.
        pixel |= most_significant_first ? byte << (8 * (bytes - 1 - i)) : byte << (8 * i);
      }
      image.pixels[static_cast<size_t>(y) * image.width + x] =
          Channel(pixel, header[kRedMask]) << 16 | Channel(pixel, header[kGreenMask]) << 8 |
          Channel(pixel, header[kBlueMask]);
    }
  }
  return image;
}
