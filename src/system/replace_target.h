#pragma once

// What a path names that a file is to be written to, and which way of writing it keeps
// everything about the file there.

#include <sys/stat.h>

#include <string>

struct ReplaceTarget {
  enum class Kind {
    kMissing,  // nothing there yet, in a directory that exists
    kRegular,
    kStream,  // a FIFO or a character device (a terminal among them): written into, never replaced
  };
  Kind kind = Kind::kMissing;
  std::string path;     // a regular file's with links resolved: a link is written through
  struct stat info {};  // of the existing file
};

// 0, or the errno that makes `path` no place to write: EISDIR, ENODEV for a block device or a
// socket, the access check's errno for a file that may not be written, ENOENT for a link to
// nothing or a missing directory.
int InspectReplaceTarget(const std::string& path, ReplaceTarget& target);

// Whether a new file renamed over the old one keeps all the old one had: the user's own file
// with one link, no extended attributes (an access list among them) and a directory the user
// may write. Otherwise the old file is rewritten in place, keeping its links, owner, group, mode
// and attributes.
bool RenameKeepsTheFile(const ReplaceTarget& target);
