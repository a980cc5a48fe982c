#pragma once

// Reads text fields from a byte stream the way the song files are read back: blanks before a
// field skipped, quoted fields, a comma or a line end closing a field, byte 26 as the end of the
// data. It holds one buffer and at most one field, so memory stays small whatever the stream's
// size.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Fills `buffer` with up to `capacity` bytes and gives their count; 0 at the end of the data.
// A failing read raises its error number.
using ByteRefill = std::function<std::size_t(char* buffer, std::size_t capacity)>;

inline constexpr std::size_t kMaxFieldLength = 32766;

class FieldReader {
 public:
  explicit FieldReader(ByteRefill refill, std::size_t buffer_bytes = 64 * 1024);

  // The next field. Raises 62 when only blanks are left, 5 for a field past kMaxFieldLength.
  std::string ReadField();
  // True when the next byte would be the end of the data or a byte 26; reads nothing more.
  bool AtEnd() { return Peek() == kEnd; }

 private:
  static constexpr int kEnd = -1;

  int Peek();
  void Take() { ++position_; }
  void SkipBlanks();
  void Keep(std::string& text, char byte);
  std::string ReadQuoted();
  std::string ReadUnquoted();

  ByteRefill refill_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};
