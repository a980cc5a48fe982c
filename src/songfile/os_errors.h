#pragma once

// The host's failures (errno values) as the error numbers the song file commands raise.

#include <cstdint>
#include <string>

enum class FileStep {
  kOpenForReading,
  kCreate,  // opening or creating a file to write, checking the file it replaces included
  kWrite,   // writing, flushing and closing a written file, putting it in place
  kRead,
};

// ENOENT stands for a missing file here; a missing directory (76) is for the caller to tell.
int16_t ErrorNumber(FileStep step, int error);

// Raises the number for `error` met on `step` at `path`; a missing entry whose directory is
// missing too is 76.
[[noreturn]] void RaiseFileError(FileStep step, int error, const std::string& path);
