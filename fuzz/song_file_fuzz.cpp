// Song files of any content read back as a whole-cell song or are refused with one of the read
// errors, the same way however the bytes arrive; and every song the editor can make, saved in
// any kind, reads back identical.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "song/song_string.h"
#include "songfile/field_reader.h"
#include "songfile/song_layouts.h"
#include "text/basic_error.h"

namespace {

constexpr const char* kKinds[] = {".mus", ".bas", ".txt"};

void Check(bool condition) {
  if (!condition) std::abort();
}

struct MemoryFile {
  std::string bytes;
  void WriteLine(std::string_view text) {
    bytes.append(text);
    bytes.append("\r\n");
  }
};

// Reads `bytes` as a file of `kind`, handing the reader at most `chunk` bytes per refill.
// Gives the song, or the error number as text after a "!".
std::string Read(std::string_view bytes, const char* kind, std::size_t chunk) {
  std::size_t position = 0;
  FieldReader reader(
      [&](char* buffer, std::size_t capacity) {
        const std::size_t count = std::min({capacity, chunk, bytes.size() - position});
        std::memcpy(buffer, bytes.data() + position, count);
        position += count;
        return count;
      },
      std::max<std::size_t>(chunk, 1));
  try {
    return ReadSong(reader, kind, kCellWidth);
  } catch (const BasicError& error) {
    Check(error.number == 5 || error.number == 62);
    return "!" + std::to_string(error.number);
  }
}

// Cells such as the editor makes them: a command character first, then digits, "#", "." and
// blanks; the choices come from the fuzz input.
std::string EditorSong(const uint8_t* data, std::size_t size) {
  static constexpr char kFirst[] = "ABCDEFGPTO<>";
  static constexpr char kRest[] = "0123456789#.    ";
  std::string song;
  for (std::size_t i = 0; i + 4 < size && song.size() + kCellWidth <= 32767; i += 5) {
    song += kFirst[data[i] % (sizeof kFirst - 1)];
    for (int k = 1; k < kCellWidth; ++k) song += kRest[data[i + k] % (sizeof kRest - 1)];
  }
  return song;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 61;  // odd sizes, so fields straddle the refills
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const char* kind : kKinds) {
    const std::string whole = Read(bytes, kind, 4096);
    Check(whole == Read(bytes, kind, chunk));
    if (whole.empty() || whole[0] != '!') {
      Check(whole.size() % kCellWidth == 0 && whole.size() <= 32767);
    }
  }

  const std::string song = EditorSong(data, size);
  for (const char* kind : kKinds) {
    MemoryFile file;
    WriteSong(file, song, kind, kCellWidth);
    Check(Read(file.bytes, kind, chunk) == song);
  }
  return 0;
}
