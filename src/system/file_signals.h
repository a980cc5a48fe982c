#pragma once

// What replacing a file needs of the program's signal handling.

// Makes the process ignore SIGXFSZ, so that a write past the file-size limit (ulimit -f) fails
// with EFBIG and is reported as a full disk, instead of the signal ending the program.
void IgnoreFileSizeSignal();

// Removes the new file of a replacement still in progress, if there is one. Async-signal-safe: it
// only unlinks a name prepared beforehand, so a handler of a signal that ends the program may
// call it. It removes nothing once the file has been put in place or removed.
void RemovePendingTemporaryFile();

// For a program with no handlers of its own: break, SIGTERM and SIGHUP remove the pending
// temporary file, then end the program as they would have.
void RemovePendingTemporaryFileOnEndingSignals();
