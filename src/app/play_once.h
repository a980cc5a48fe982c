#pragma once

// lurutin --play SONG: one pass through the sound device without the full-screen program, its
// progress on standard error. Gives the exit status; Ctrl+C ends it at once.

struct CommandLine;

int PlayOnce(const CommandLine& command);
