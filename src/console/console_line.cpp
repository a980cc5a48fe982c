// The edited line of the line input: the editing keys applied, the line echoed where it wraps
// (scrolling with the screen), and Ctrl+C.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/line_input_edit.h"
#include "console/program_end.h"

std::string Console::EditLine(std::string_view prompt) {
  PrintText(prompt);
  // However the input ends (an error from the size notice included), it leaves no cursor.
  struct InputScope {
    Console& console;
    ~InputScope() {
      console.cursor_visible_ = false;
      console.input_cells_.clear();
    }
  } scope{*this};
  input_cells_.clear();
  input_drawn_length_ = 0;
  // Right after a character in column 80 the line starts on the next row.
  input_cells_.push_back(column_ <= kScreenColumns ? Position{row_, column_}
                                                   : NextInputPosition({row_, kScreenColumns}));
  LineEdit line;
  cursor_visible_ = true;
  DrawInput(line);
  for (;;) {
    const LineKeyResult result = ApplyLineKey(line, NextInputKey());
    if (result == LineKeyResult::Break) Break();
    if (result == LineKeyResult::Refused) terminal_.Beep();
    DrawInput(line);
    if (result == LineKeyResult::Accept) break;
  }
  cursor_visible_ = false;
  // The line ends from the cursor's row, wherever the rest of the entry reaches.
  NextRow();
  return std::move(line.text);
}

Key Console::NextInputKey() {
  if (keys_.empty()) DrainAvailable();
  while (keys_.empty()) {
    PresentIfChanged();
    ReadOneEvent(-1);
  }
  return TakeKey();
}

Console::Position Console::NextInputPosition(Position from) {
  if (from.column < kScreenColumns) return {from.row, from.column + 1};
  if (from.row < kScrollRows) return {from.row + 1, 1};
  Scroll();  // moves the cells already laid out up with the text on them
  return {kScrollRows, 1};
}

void Console::DrawInput(const LineEdit& line) {
  // Room for every character and for the cursor, which may stand just past the last one.
  const std::size_t needed = std::max(line.text.size(), line.cursor + 1);
  while (input_cells_.size() < needed) {
    input_cells_.push_back(NextInputPosition(input_cells_.back()));
  }
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    PutCell(input_cells_[i], static_cast<uint8_t>(line.text[i]));
  }
  for (std::size_t i = line.text.size(); i < input_drawn_length_; ++i) {
    PutCell(input_cells_[i], ' ');
  }
  input_drawn_length_ = line.text.size();
  row_ = input_cells_[line.cursor].row;
  column_ = input_cells_[line.cursor].column;
}

void Console::Break() {
  cursor_visible_ = false;
  input_cells_.clear();
  const std::vector<std::string> words = {"*Break*", "Hit any key to return to system"};
  for (const std::string& line : words) PrintLine(line);
  WaitForKey();
  throw ProgramEnd{0, words};
}
