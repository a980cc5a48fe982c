#pragma once

// What one pass of playback sends the player, in order, as plain values: the settings it begins
// with, then every cell. Forwards: "O1 L4 T125" and the cells first to last. Backwards: "O" and
// the start octave, then the cells last to first with the octave steps swapped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PassString {
  std::string text;
  int cell;  // the song's cell it came from, from 1; 0 for the opening settings
};

std::vector<PassString> ForwardPassStrings(std::string_view song, int16_t width);
std::vector<PassString> ReversePassStrings(std::string_view song, int16_t width);

// Played backwards, a step down must be taken up and a step up down to pass the same octaves;
// the whole cell is compared, so only a step alone in its cell is swapped.
std::string ReversedCell(std::string_view cell);
// The octave a forward play ends in when every octave change is a step from octave 1.
float ReverseStartOctave(std::string_view song, int16_t width);
