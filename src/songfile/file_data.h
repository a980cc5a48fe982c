#pragma once

// The bytes of an open regular file as the field reader takes them, quickly whatever the file's
// size: the holes of a sparse file are not read, and a run of NUL bytes comes out as one NUL.
// Nothing the reader sees changes by that. It drops every NUL, and a run of them acts as one
// does: where it stands, it starts a field or ends a skip of blanks, and the rest add nothing.

#include <sys/types.h>

#include <cstddef>

#include "system/file_descriptor.h"

class FileData {
 public:
  explicit FileData(const FileDescriptor& file) : file_(file) {}
  FileData(const FileData&) = delete;
  FileData& operator=(const FileData&) = delete;

  // Up to `capacity` bytes into `buffer`, and their count; 0 at the end of the file. Raises the
  // error of a failed read.
  std::size_t Read(char* buffer, std::size_t capacity);

 private:
  bool SkipHole();

  const FileDescriptor& file_;
  off_t position_ = 0;
  bool after_nul_ = false;  // the last byte given was a NUL
  bool ended_ = false;
};

// Drops every NUL that follows another one, across calls through `after_nul`; gives the count
// of bytes kept at the front of `bytes`.
std::size_t SqueezeNulRuns(char* bytes, std::size_t count, bool& after_nul);
