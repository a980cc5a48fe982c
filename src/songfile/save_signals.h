#pragma once

// What a save needs of the program's signal handling. Both are for the program's start-up and its
// fatal-signal handler; the song file commands work without them, less carefully.

// Makes the process ignore SIGXFSZ, so that a write past the file-size limit (ulimit -f) fails
// with EFBIG and the save reports a full disk, instead of the signal ending the program.
void IgnoreFileSizeSignal();

// Removes the new file of a save still in progress, if there is one. Async-signal-safe: it only
// unlinks a name prepared beforehand, so a handler of a signal that ends the program may call it.
// It removes nothing once the save has put its file in place or removed it.
void RemovePendingTemporaryFile();
