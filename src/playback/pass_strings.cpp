#include "playback/pass_strings.h"

#include "song/song_string.h"
#include "text/number_text.h"

namespace {

constexpr std::string_view kDownStep = "<    ";
constexpr std::string_view kUpStep = ">    ";

}  // namespace

std::vector<PassString> ForwardPassStrings(std::string_view song, int16_t width) {
  const int cells = CellCount(song, width);
  std::vector<PassString> pass{{"O1 L4 T125", 0}};
  pass.reserve(static_cast<size_t>(cells) + 1);
  for (int i = 1; i <= cells; ++i) pass.push_back({CellAt(song, i, width), i});
  return pass;
}

std::vector<PassString> ReversePassStrings(std::string_view song, int16_t width) {
  const int cells = CellCount(song, width);
  std::vector<PassString> pass{{"O" + NumberText(ReverseStartOctave(song, width)), 0}};
  pass.reserve(static_cast<size_t>(cells) + 1);
  for (int i = cells; i >= 1; --i) pass.push_back({ReversedCell(CellAt(song, i, width)), i});
  return pass;
}

std::string ReversedCell(std::string_view cell) {
  if (cell == kDownStep) return std::string(kUpStep);
  if (cell == kUpStep) return std::string(kDownStep);
  return std::string(cell);
}

float ReverseStartOctave(std::string_view song, int16_t width) {
  float octave = 1;
  const int cells = CellCount(song, width);
  for (int i = 1; i <= cells; ++i) {
    const std::string cell = CellAt(song, i, width);
    if (cell == kDownStep) octave -= 1;
    if (cell == kUpStep) octave += 1;
  }
  return octave;
}
