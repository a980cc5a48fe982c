/*
 * Lays the song out with the same WriteSong a save uses, but into memory, and gives the rescue
 * those bytes while the song differs from both SongOnFile and a new song's header.
 */
#include "songfile/rescue_copy.h"

#include <string_view>

#include "song/program.h"
#include "song/song_string.h"
#include "songfile/song_layouts.h"
#include "songfile/song_rescue.h"

namespace {

struct MemoryWriter {
  std::string bytes;
  void WriteLine(std::string_view text) {
    bytes += text;
    // The line end TextFileWriter adds too.
    bytes += "\r\n";
  }
};

}  // namespace

bool SongNeedsKeeping(const Program& program) {
  return program.SongString != program.SongOnFile &&
         program.SongString != NewSongHeader(program.CellWidth);
}

std::string SongFileBytes(const Program& program, std::string_view file_kind) {
  MemoryWriter writer;
  WriteSong(writer, program.SongString, file_kind, program.CellWidth);
  return std::move(writer.bytes);
}

std::string MusFileBytes(const Program& program) {
  return SongFileBytes(program, ".mus");
}

void UpdateRescueCopy(Program& program) {
  if (program.rescue == nullptr) return;
  if (SongNeedsKeeping(program)) {
    program.rescue->Keep(MusFileBytes(program));
  } else {
    program.rescue->Forget();
  }
}

void MarkSongOnFile(Program& program) {
  // Must come before the update: with both strings equal, SongNeedsKeeping is false and the rescue
  // drops its copy.
  program.SongOnFile = program.SongString;
  UpdateRescueCopy(program);
}
