#pragma once

// Rewriting an existing file in place, for when a new file renamed over it would lose something
// the old one had (its other links, its owner and group, its attributes) or cannot be made (a
// directory the user may not write, no room for a second file). The space for the new content is
// taken before the first old byte is overwritten, and the file is cut to its new length only once
// the new content is written and flushed, so a full disk or a file-size limit leaves the old song
// as it was; after any other failure the old bytes are written back where they can be read.

#include <string>
#include <string_view>

#include "songfile/file_descriptor.h"

class FileRewrite {
 public:
  // Opens the existing file at `path`; raises as opening it for writing would.
  explicit FileRewrite(const std::string& path);
  // Makes `content` the whole of the file and closes it, or raises.
  void Replace(std::string_view content);

 private:
  void Reserve(std::string_view content, off_t old_size);
  void Restore(const std::string& old_bytes, off_t old_size);
  [[noreturn]] void Fail(int error);

  FileDescriptor file_;
  bool readable_ = false;
};
