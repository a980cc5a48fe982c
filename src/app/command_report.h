#pragma once

// How the command-line forms end when something cannot be done: one line on standard error,
// "lurutin: " and what went wrong, its bytes made safe for a terminal, and exit status 1.

#include <string>

#include "app/song_pass.h"

inline constexpr int kFailureStatus = 1;

int ReportFailure(const std::string& line);
// `text` on standard output, flushed: 0, or the failure reported as a write error.
int PrintOnStandardOutput(const std::string& text);
// The line for a string of the pass the player refused.
std::string RefusalLine(const std::string& song_path, const PassRefused& refused);
