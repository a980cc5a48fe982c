#include "songfile/song_layouts.h"

#include "editor/song_string.h"
#include "platform/text.h"

namespace {

constexpr std::size_t kStatementPieceLength = 60;
constexpr std::string_view kStatementKeyword = "PLAY ";
constexpr int kPieceStart = 7;   // after the keyword, its blank and the opening quote
constexpr int kFrameLength = 7;  // the keyword, its blank and both quotes

bool IsStatementLayout(std::string_view file_kind) {
  return file_kind == ".bas";
}

std::string Statement(std::string_view piece) {
  return std::string(kStatementKeyword) + '"' + std::string(piece) + '"';
}

void WriteStatements(TextFileWriter& file, std::string_view song, int16_t cell_width) {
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

// Every field gives its characters from the 7th on without its last one: for a saved line,
// that leaves out the keyword, the blank and the quotes without looking at them.
std::string ReadStatements(TextFileReader& file) {
  std::string song;
  while (!file.AtEnd()) {
    const std::string field = file.ReadField();
    const int length = static_cast<int>(field.size());
    AppendText(song, Substring(field, kPieceStart, length - kFrameLength));
  }
  return song;
}

void PadToCells(std::string& song, int16_t cell_width) {
  const int remainder = static_cast<int>(song.size() % cell_width);
  if (remainder != 0) AppendText(song, Blanks(cell_width - remainder));
}

}  // namespace

void WriteSong(TextFileWriter& file, std::string_view song, std::string_view file_kind,
               int16_t cell_width) {
  if (IsStatementLayout(file_kind)) {
    WriteStatements(file, song, cell_width);
  } else {
    file.WriteLine(song);
  }
}

std::string ReadSong(TextFileReader& file, std::string_view file_kind, int16_t cell_width) {
  std::string song = IsStatementLayout(file_kind) ? ReadStatements(file) : file.ReadField();
  PadToCells(song, cell_width);
  return song;
}
