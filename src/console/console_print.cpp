// The print rules: lazy wrap at column 81, scrolling of rows 1-49, and the control codes.
#include <algorithm>

#include "console/console.h"
#include "text/basic_error.h"

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kHome = 11;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kCursorRight = 28;
constexpr uint8_t kCursorLeft = 29;
constexpr uint8_t kCursorUp = 30;
constexpr uint8_t kCursorDown = 31;
constexpr int kTabStop = 8;

}  // namespace

void Console::SetForeground(int colour) {
  if (colour < 0 || colour > 31) RaiseError(kIllegalFunctionCall);
  foreground_ = colour;
}

void Console::MoveCursor(int row, int column) {
  // Row 50 is a valid target although Scroll leaves it alone; the pending-wrap column 81 is not.
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    RaiseError(kIllegalFunctionCall);
  }
  row_ = row;
  column_ = column;
}

void Console::ClearScreen() {
  // Row 50 lies outside this range, so its contents survive a clear.
  BlankRows(1, kScrollRows);
  row_ = 1;
  column_ = 1;
}

void Console::PrintText(std::string_view text) {
  // A text that does not fit in what is left of the row starts on the next one.
  if (column_ != 1 && text.size() > static_cast<std::size_t>(kScreenColumns + 1 - column_)) {
    // At column 75 six columns are left, so a text of seven bytes starts on the next row. Control
    // codes count towards the size too.
    NextRow();
  }
  for (const char character : text) PrintCharacter(static_cast<uint8_t>(character));
}

void Console::PrintLine(std::string_view text) {
  PrintText(text);
  NextRow();
}

void Console::PrintCharacter(uint8_t character) {
  switch (character) {
    case kBell:
      terminal_.Beep();
      break;
    case kTab:
      // The blank is written before the test, so a tab at a stop still advances: column 9 goes to
      // 17. From column 73 it ends at 81 and leaves a wrap pending.
      do {
        WriteCharacter(' ');
      } while ((column_ - 1) % kTabStop != 0);
      break;
    case kLineFeed:
    case kCarriageReturn:
      NextRow();
      break;
    case kHome:
      row_ = 1;
      column_ = 1;
      break;
    case kFormFeed:
      ClearScreen();
      break;
    case kCursorRight:
      // A wrap pending at column 81 stays pending here, while cursor left takes it back to 80.
      if (column_ < kScreenColumns) ++column_;
      break;
    case kCursorLeft:
      if (column_ > 1) --column_;
      break;
    case kCursorUp:
      if (row_ > 1) --row_;
      break;
    case kCursorDown:
      if (row_ < kScrollRows) ++row_;
      break;
    default:
      WriteCharacter(character);
  }
}

void Console::WriteCharacter(uint8_t character) {
  // Column 81 is a pending wrap: only a character that follows moves to the next row, so a line
  // end after exactly 80 characters adds no empty row.
  if (column_ > kScreenColumns) NextRow();
  PutCell({row_, column_}, character);
  ++column_;
}

void Console::NextRow() {
  // The comparison also catches row 50, where MoveCursor can put the cursor: rows 1-49 scroll and
  // printing goes on in row 49.
  if (row_ >= kScrollRows) {
    Scroll();
    row_ = kScrollRows;
  } else {
    ++row_;
  }
  column_ = 1;
}

void Console::Scroll() {
  auto& cells = screen_.cells;
  // The ranges overlap, which a forward copy allows because the destination starts first: rows
  // 2-49 land on rows 1-48.
  std::copy(cells.begin() + kScreenColumns, cells.begin() + kScrollRows * kScreenColumns,
            cells.begin());
  // The copy bypasses PutCell, so the change has to be counted here.
  ++screen_version_;
  BlankRows(kScrollRows, kScrollRows);
  for (Position& cell : input_cells_) {
    // The recorded input positions follow their text up one row; those on row 50 stay, as that row
    // did not move.
    if (cell.row <= kScrollRows) --cell.row;
  }
}

void Console::PutCell(Position at, uint8_t character) {
  const ScreenCell cell{character, static_cast<uint8_t>(foreground_),
                        static_cast<uint8_t>(background_)};
  ScreenCell& target = screen_.At(at.row, at.column);
  // The version advances only for a real change, so rewriting a cell with the same character and
  // colours leaves it alone.
  if (target != cell) {
    target = cell;
    ++screen_version_;
  }
}

// Blanks go through PutCell and so take the current colours, not the defaults of ScreenCell.
void Console::BlankRows(int first_row, int last_row) {
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) PutCell({row, column}, ' ');
  }
}
