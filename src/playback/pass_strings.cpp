#include "playback/pass_strings.h"

#include <utility>

#include "song/song_string.h"
#include "text/number_text.h"

std::vector<PassString> PassStrings(std::string_view song, int16_t width, PassDirection direction) {
  const int cells = CellCount(song, width);
  std::vector<PassString> pass;
  pass.reserve(static_cast<size_t>(cells) + 1);
  if (direction == PassDirection::Forwards) {
    pass.push_back({std::string(kStartSettings), 0});
    for (int i = 1; i <= cells; ++i) pass.push_back({CellAt(song, i, width), i});
    return pass;
  }
  // Played backwards, a step down must be taken up and a step up down to pass the same octaves;
  // the whole cell is compared, so only a step alone in its cell is swapped. The pass starts in
  // the octave a forward play ends in when every octave change is a step from octave 1.
  const std::string down_step = "<" + std::string(static_cast<size_t>(width) - 1, ' ');
  const std::string up_step = ">" + std::string(static_cast<size_t>(width) - 1, ' ');
  float start_octave = 1;
  pass.push_back({"", 0});
  for (int i = cells; i >= 1; --i) {
    std::string cell = CellAt(song, i, width);
    if (cell == down_step) {
      start_octave -= 1;
      cell = up_step;
    } else if (cell == up_step) {
      start_octave += 1;
      cell = down_step;
    }
    pass.push_back({std::move(cell), i});
  }
  pass.front().text = "O" + NumberText(start_octave);
  return pass;
}
