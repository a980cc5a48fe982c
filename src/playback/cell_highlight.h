#pragma once

// The moving highlight shared by both playback loops: the cell just sent to the player turns red,
// the one highlighted before it turns green.

#include <string>
#include <string_view>

class Console;

inline constexpr int kSongColour = 8;    // the song as drawn at the start of a pass
inline constexpr int kSentColour = 4;    // the cell just sent to the player
inline constexpr int kPlayedColour = 2;  // cells the highlight has left; set again on return

class CellHighlight {
 public:
  explicit CellHighlight(Console& console) : console_(console) {}

  // Prints `cell` in red at row, column and the previous cell again in green; leaves colour 2 set.
  void Move(std::string_view cell, int row, int column);

 private:
  Console& console_;
  std::string previous_cell_;
  int previous_row_ = 0;
  int previous_column_ = 0;  // 0 until the first cell of a sweep has been highlighted
};
