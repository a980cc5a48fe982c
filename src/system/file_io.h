#pragma once

// Whole reads and writes, going on after interruptions and short counts.

#include <sys/types.h>

#include <string>
#include <string_view>

// All of `bytes`, at the file's own position or at `offset`; 0, or the errno of the write that
// failed (EIO for a file that takes nothing). Async-signal-safe.
int WriteAll(int fd, std::string_view bytes);
int WriteAllAt(int fd, std::string_view bytes, off_t offset);
// `count` bytes from `offset` into `bytes`; 0, or the errno of the failure (EIO for a file that
// ended early).
int ReadAllAt(int fd, std::string& bytes, std::size_t count, off_t offset);
