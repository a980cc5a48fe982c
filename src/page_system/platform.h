#pragma once

// Included first in every file of the page's build. Emscripten's C library lacks a few names
// that Linux has; the shared code already copes when the call is refused, so they only need to
// exist: lseek with SEEK_DATA answers EINVAL, which reads the file on as one without holes.

#include <unistd.h>

#ifndef SEEK_DATA
#define SEEK_DATA 3
#endif
