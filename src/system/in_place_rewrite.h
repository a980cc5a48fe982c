#pragma once

// Rewriting an existing file in place, for when a new file renamed over it would lose something
// the old one had (its other links, its owner and group, its attributes) or cannot be made (a
// directory the user may not write, no room for a second file). The space for the new content is
// taken before the first old byte is overwritten, and the file is cut to its new length only once
// the new content is written and flushed, so a full disk or a file-size limit leaves the old file
// as it was. From the reservation to the cut the endings are held back (EndingsHeld), so a signal
// ends the program with the old content or the whole new one, never a mix. Every step gives 0, or
// the errno of its failure.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/ending_signals.h"
#include "system/file_descriptor.h"

class InPlaceRewrite {
 public:
  InPlaceRewrite() = default;
  ~InPlaceRewrite() { Abandon(); }
  InPlaceRewrite(const InPlaceRewrite&) = delete;
  InPlaceRewrite& operator=(const InPlaceRewrite&) = delete;

  // Opens the existing file at `path`.
  int Open(const std::string& path);
  // Makes room for `size_bytes`. With `keep_old`, a failure later puts the old bytes back, and a
  // file that cannot be read back is refused (EACCES) before anything changes it.
  int Begin(uint64_t size_bytes, bool keep_old);
  // The next bytes of the new content.
  int Write(std::string_view bytes);
  // Flushes and cuts the file to what was written, and closes it.
  int Commit();
  // Gives up: the old bytes go back where they were kept. Nothing once committed.
  void Abandon();

 private:
  int Reserve(uint64_t size_bytes);
  int Fail(int error);

  FileDescriptor file_;
  bool readable_ = false;
  off_t old_size_ = 0;
  off_t written_ = 0;
  std::optional<std::string> old_bytes_;
  std::optional<EndingsHeld> held_;
};
