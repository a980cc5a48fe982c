#pragma once

// The editing keys of the line input, on the text alone; the console echoes the result.

#include <string>
#include <string_view>

#include "console/key.h"

inline constexpr std::size_t kMaxInputLength = 255;

struct LineEdit {
  std::string text;
  std::size_t cursor = 0;  // 0 to text.size()
  bool inserting = false;
};

enum class LineKeyResult {
  Edited,   // the key did its job (or is one that is ignored)
  Refused,  // beep: a key without a role, or one that would make the line too long
  Accept,   // Enter
  Break,    // Ctrl+C
};

LineKeyResult ApplyLineKey(LineEdit& line, Key key);
