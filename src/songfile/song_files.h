#pragma once

struct Program;

// The editor's "2": asks for a name and a kind, writes the song, confirms.
void SaveSong(Program& program);
// The editor's "3": asks for a name and a kind, reads the song in place of the current one.
void OpenSong(Program& program);
