#pragma once

// The editor screen: the song from the top-left corner, the menu block under it and the count of
// free cells. Also holds the song at its capacity: a 601st cell is shown for one pass and then
// taken away.

struct Program;

inline constexpr int kSongCapacity = 600;

void RedrawEditor(Program& program);
