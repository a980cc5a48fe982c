#pragma once

// A song named on the command line: read before the terminal is touched, by the same field rules,
// trimming and padding as the editor's "3", with the kind taken from the name's ending.

#include <optional>
#include <string>

struct SongArgument {
  std::string song;     // padded to whole cells
  std::string name;     // the path without its ending, as the editor keeps a typed name
  std::string kind;     // ".mus", ".bas" or ".txt"
  bool on_file = true;  // false for a song that came from no file (the page's shared link)
};

// The song, or nothing with `error` set to one line naming the file and the reason.
std::optional<SongArgument> ReadSongArgument(const std::string& path, std::string& error);
