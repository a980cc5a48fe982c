#pragma once

// How a song lies in its file: ".mus" and ".txt" hold it on one line; ".bas" holds PLAY
// statements of twelve cells each and always one last statement with what is left.

#include <cstdint>
#include <string>
#include <string_view>

#include "songfile/text_file.h"

void WriteSong(TextFileWriter& file, std::string_view song, std::string_view file_kind,
               int16_t cell_width);
// The song the file holds, filled with blanks to whole cells.
std::string ReadSong(TextFileReader& file, std::string_view file_kind, int16_t cell_width);
