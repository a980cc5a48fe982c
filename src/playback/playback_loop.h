#pragma once

// The loop both playbacks share: each pass draws the song, sends its start text and then the
// cells one by one, each turning red as it is sent, until a key is read after a cell.

#include <functional>
#include <string>
#include <vector>

struct Program;

struct PlacedCell {
  std::string text;  // as sent and shown
  int row;
  int column;
};

struct PlaybackPass {
  std::function<void()> draw;     // clears the screen and draws the song in its pass colour
  std::string start_text;         // sent before the first cell
  std::vector<PlacedCell> cells;  // in the order they are sent
};

void RunPlayback(Program& program, const PlaybackPass& pass);
