#pragma once

// How a song lies in its file: ".mus" and ".txt" hold it on one line; ".bas" holds PLAY
// statements of twelve cells each and always one last statement with what is left.
// Templates over the file, so the layouts can be exercised over memory as well as real files:
// a writer has WriteLine(text); a reader has ReadField() and AtEnd().

#include <cstdint>
#include <string>
#include <string_view>

#include "song/song_string.h"
#include "songfile/file_kinds.h"
#include "text/text.h"

namespace song_layout {

inline constexpr std::size_t kStatementPieceLength = 60;
inline constexpr int kPieceStart = 7;   // after the keyword, its blank and the opening quote
inline constexpr int kFrameLength = 7;  // the keyword, its blank and both quotes

inline bool IsStatementLayout(std::string_view file_kind) {
  const SongFileKind* kind = SongFileKindOf(file_kind);
  return kind != nullptr && kind->statements;
}

inline std::string Statement(std::string_view piece) {
  return "PLAY \"" + std::string(piece) + '"';
}

inline void PadToCells(std::string& song, int16_t cell_width) {
  const int remainder = static_cast<int>(song.size() % cell_width);
  if (remainder != 0) AppendText(song, Blanks(cell_width - remainder));
}

}  // namespace song_layout

template <class Writer>
void WriteSong(Writer& file, std::string_view song, std::string_view file_kind,
               int16_t cell_width) {
  using namespace song_layout;
  if (!IsStatementLayout(file_kind)) {
    file.WriteLine(song);
    return;
  }
  std::string piece;
  const int cells = CellCount(song, cell_width);
  for (int i = 1; i <= cells; ++i) {
    AppendText(piece, CellAt(song, i, cell_width));
    if (piece.size() >= kStatementPieceLength) {
      file.WriteLine(Statement(piece));
      piece.clear();
    }
  }
  file.WriteLine(Statement(piece));
}

// The song the file holds, filled with blanks to whole cells. In a ".bas" file every field gives
// its characters from the 7th on without its last one: for a saved line, that leaves out the
// keyword, the blank and the quotes without looking at them.
template <class Reader>
std::string ReadSong(Reader& file, std::string_view file_kind, int16_t cell_width) {
  using namespace song_layout;
  std::string song;
  if (IsStatementLayout(file_kind)) {
    while (!file.AtEnd()) {
      const std::string field = file.ReadField();
      const int length = static_cast<int>(field.size());
      AppendText(song, Substring(field, kPieceStart, length - kFrameLength));
    }
  } else {
    song = file.ReadField();
  }
  PadToCells(song, cell_width);
  return song;
}
