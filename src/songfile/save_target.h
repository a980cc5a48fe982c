#pragma once

// The file a save is to write, and which of the two ways of saving keeps everything about it.

#include <sys/stat.h>

#include <string>

struct SaveTarget {
  std::string path;  // with links resolved: a link is written through, and stays a link
  bool exists = false;
  struct stat info {};  // of the existing file
};

// Raises the error of a target no song could be written to: not a regular file, not writable,
// a missing directory, a link to nothing.
SaveTarget InspectSaveTarget(const std::string& path);

// Whether a new file renamed over the old one keeps all the old one had: the user's own file
// with one link, no extended attributes (an access list among them) and a directory the user
// may write. Otherwise the old file is rewritten in place, keeping its links, owner, group, mode
// and attributes.
bool RenameKeepsTheFile(const SaveTarget& target);
