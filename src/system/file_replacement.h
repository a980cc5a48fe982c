#pragma once

// The one way a file of the program's is written over whatever its name holds. A missing name or
// an ordinary file gets a new file, written under a temporary name beside it and renamed over it
// once whole, where the rename keeps everything of the old file; otherwise the old file is
// rewritten in place (see InPlaceRewrite), keeping its inode, links, owner, group, mode and
// attributes. A symbolic link stays a link: the file it names gets the content. An existing
// file keeps its mode, a new one gets 0666 narrowed by the umask. Where streams are allowed, a
// FIFO or a character device is written into directly. Until Commit the old file stays as it
// was, and giving up (or a signal, see ending_signals.h) leaves no temporary file.
//
// Every step gives 0, or the errno of its failure; after a failure only the destructor is left.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/file_descriptor.h"
#include "system/in_place_rewrite.h"
#include "system/replace_target.h"
#include "system/temporary_file.h"

struct ReplaceRules {
  // A FIFO or a character device is written into; otherwise such a name is refused (ENODEV).
  bool streams = false;
  // A rewrite in place puts the old content back after a failure, and refuses a file that cannot
  // be read back (EACCES) before writing anything.
  bool keep_old = true;
};

class FileReplacement {
 public:
  enum class Way { kNewFile, kInPlace, kStream };

  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Checks `path` and opens the way the content will go there.
  int Open(const std::string& path, const ReplaceRules& rules);
  // Writes to an open descriptor the caller keeps, such as standard output.
  void UseStream(int fd);
  // Announces the content's length, before the first Write.
  int Begin(uint64_t size_bytes);
  int Write(std::string_view bytes);
  // Puts the content in place.
  int Commit();
  // Begin, Write and Commit, for content known whole. A new file the disk has no room for falls
  // back to rewriting the old file in place.
  int ReplaceWith(std::string_view content);

 private:
  bool StartNewFile();
  int OpenInPlace();
  int CommitNewFile();

  ReplaceTarget target_;
  ReplaceRules rules_;
  Way way_ = Way::kNewFile;
  TemporaryFile new_file_;
  InPlaceRewrite rewrite_;
  FileDescriptor stream_;
  int stream_fd_ = -1;
};
