/*
 * Paints the newly sent cell, then repaints the one before it from its remembered text and place.
 */
#include "playback/cell_highlight.h"

#include "console/console.h"

void CellHighlight::Move(std::string_view cell, int row, int column) {
  console_.MoveCursor(row, column);
  console_.SetForeground(kSentColour);
  console_.PrintLine(cell);
  console_.SetForeground(kPlayedColour);
  if (previous_column_ > 0) {
    console_.MoveCursor(previous_row_, previous_column_);
    console_.PrintLine(previous_cell_);
  }
  // Saved last, because the repaint above still needs the old values.
  previous_cell_ = cell;
  previous_row_ = row;
  previous_column_ = column;
}
