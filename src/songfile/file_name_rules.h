#pragma once

// The names a song file may have. Names keep the short parts of the file systems the song files
// came from; the host only sees them once they passed.

#include <string>
#include <string_view>

#include "system/parent_directory.h"

// Raises 64 for a name that breaks a rule and 68 for a drive letter, which this host lacks.
void CheckFileName(std::string_view full_name);
// The name as the host takes it: "\" separates parts just as "/" does, and the letters of code
// page 437 past ASCII are written in the host's character set (the locale's), so "k\x84si" is
// the käsi other programs show. A character the host's set lacks stays the byte that was typed.
std::string HostPath(std::string_view full_name);
