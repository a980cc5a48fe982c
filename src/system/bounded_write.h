#pragma once

// Writing from a signal handler to a terminal that may have stopped reading (a frozen emulator,
// a stalled connection): the handler has a song to keep and a process to end, so it gives up on
// the terminal after a short time instead of waiting for it.

#include <cstddef>

// A descriptor of its own, that never blocks, for writing to the terminal `fd` is open on
// (opened again, so that no other process sharing `fd` sees its mode change); -1 when `fd` is no
// terminal or cannot be opened again. Not for a signal handler: prepare it beforehand.
int OpenNonBlockingWriter(int fd);

// Writes the bytes to `fd` unless `timeout_ms` runs out first; true when all went. A descriptor
// that blocks is made non-blocking for the time of the call. Async-signal-safe.
bool WriteWithin(int fd, const char* bytes, std::size_t length, int timeout_ms);
