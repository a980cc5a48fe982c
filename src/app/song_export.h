#pragma once

// lurutin --wav OUT.wav SONG and lurutin --midi OUT.mid SONG: one pass of the song written to a
// file, with no terminal and no sound device. Each gives the exit status.

struct CommandLine;

int ExportWav(const CommandLine& command);
int ExportMidi(const CommandLine& command);
