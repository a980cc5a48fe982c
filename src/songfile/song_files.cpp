// Placeholder until the song files land.
#include "songfile/song_files.h"

void SaveSong(Program&) {}
void OpenSong(Program&) {}
