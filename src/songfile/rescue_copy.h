#pragma once

// What the rescue would write if the program ended now, kept up to date with the song.

#include <string>
#include <string_view>

struct Program;

// A song needs keeping when it differs from the one last saved or opened, unless it is still
// what a new song starts as: one cell of a tempo or a note is as much the user's as any.
bool SongNeedsKeeping(const Program& program);
// The song's bytes as a save of this kind (".mus", ".txt" or ".bas") writes them.
std::string SongFileBytes(const Program& program, std::string_view file_kind);
// The song's bytes as a ".mus" save writes them.
std::string MusFileBytes(const Program& program);
// Hands the rescue the song's bytes when it needs keeping, or tells it there is nothing to keep.
void UpdateRescueCopy(Program& program);
// The song now matches its file (just saved or opened).
void MarkSongOnFile(Program& program);
