/*
 * Compares a screen with the rows a test expects, both as code page 437 bytes. Golden files are
 * converted from UTF-8 line by line as they are read, and only the failure text is turned back
 * into UTF-8 for the reader.
 */
#include "screen_rows.h"

#include <fstream>
#include <stdexcept>

#include "text/cp437.h"

namespace {

std::string Trimmed(std::string text) {
  // For a text of blanks alone, or an empty one, nothing is found: npos + 1 wraps to 0 and the
  // whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::string Utf8ToCp437(std::string_view utf8) {
  std::string text;
  for (size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves the lead byte's payload bits: for C3 A4 the mask is 0x1F, so 3 is kept, and
    // 3 << 6 | 0x24 gives 0xE4.
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length && at + i < utf8.size(); ++i) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    }
    text += static_cast<char>(UnicodeToCp437(code_point).value_or('?'));
    at += static_cast<size_t>(length);
  }
  return text;
}

ScreenRows ReadScreenFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read the screen file " + path.string());
  ScreenRows rows;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows.push_back(Utf8ToCp437(line));
  }
  return rows;
}

testing::AssertionResult CompareScreen(const VirtualScreen& screen, const ScreenRows& rows,
                                       int first_row) {
  std::string differences;
  for (int row = 1; row <= screen.Size().rows; ++row) {
    // Screen rows count from 1: with `first_row` 3, row 3 takes index 0, while rows 1 and 2 fall
    // below it and must be blank.
    const int index = row - first_row;
    const bool listed = index >= 0 && index < static_cast<int>(rows.size());
    const std::string expected = listed ? Trimmed(rows[index]) : "";
    const std::string found = Trimmed(screen.RowText(row));
    if (found == expected) continue;
    differences += "row " + std::to_string(row) + "\n  expected \"" + Cp437ToUtf8(expected) +
                   "\"\n     found \"" + Cp437ToUtf8(found) + "\"\n";
  }
  if (differences.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the screen differs:\n" << differences;
}
