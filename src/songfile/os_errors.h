#pragma once

// The host's failures (errno values) as the error numbers the song file commands raise.

#include <cstdint>

enum class FileStep {
  kOpenForReading,
  kCreate,  // opening or creating a file to write, checking the file it replaces included
  kWrite,   // writing, flushing and closing a written file, putting it in place
  kRead,
};

// ENOENT stands for a missing file here; a missing directory (76) is for the caller to tell.
int16_t ErrorNumber(FileStep step, int error);
