#pragma once

// What one pass of the song sends the player, in order, as plain values: the settings it begins
// with, then every cell. The playback loop and the exports both take their passes from here, so
// an export sounds as a pass of the loop does.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The octave, length and tempo the editor starts with, which every forward pass sets again.
inline constexpr std::string_view kStartSettings = "O1 L4 T125";

struct PassString {
  std::string text;
  int cell;  // the song's cell it came from, from 1; 0 for the opening settings
};

enum class PassDirection { Forwards, Backwards };

// Forwards: kStartSettings and the cells first to last. Backwards: "O" and the octave a forward
// play ends in, then the cells last to first with the octave steps swapped.
std::vector<PassString> PassStrings(std::string_view song, int16_t width, PassDirection direction);
