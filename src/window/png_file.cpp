/*
 * Builds a complete PNG in memory and writes it in one go. WritePng packs size and format into a
 * header, lays the pixels out as rows of RGB bytes, compresses them and wraps the results in the
 * signature and three chunks. Put32 writes numbers high byte first, as PNG requires.
 */
#include "window/png_file.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kTrueColour = 2;

void Put32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

// The length counts the data alone, while the checksum covers type and data together, hence the
// joined string.
void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  Put32(out, static_cast<uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

}  // namespace

void WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<uint32_t>& pixels) {
  std::string header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  // The three zeros are the compression, filter and interlace methods.
  header += {static_cast<char>(kBitDepth), static_cast<char>(kTrueColour), 0, 0, 0};

  // Each row starts with its filter type, 0: the bytes as they are.
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * width));
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    for (int x = 0; x < width; ++x) {
      // The vector must hold at least width * height entries.
      const uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
      raw += {static_cast<char>(pixel >> 16 & 0xFF), static_cast<char>(pixel >> 8 & 0xFF),
              static_cast<char>(pixel & 0xFF)};
    }
  }
  uLongf packed_size = compressBound(raw.size());
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(raw.data()), raw.size(),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("png: compression failed");
  }
  // compress2 has replaced the upper bound in packed_size with the real length.
  packed.resize(packed_size);

  std::string file(kSignature, 8);
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", packed);
  Chunk(file, "IEND", "");
  std::ofstream out(path, std::ios::binary);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  // A failed open or write stays in the stream's state, so this one check reports those as well.
  if (!out.flush()) throw std::runtime_error("png: cannot write " + path.string());
}
