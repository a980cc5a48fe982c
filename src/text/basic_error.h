#pragma once

#include <cstdint>

// A failing operation throws its error number; the error trap in main() catches it.
struct BasicError {
  int16_t number;
};

// Leaves the program from deep inside a command (the end keys, a break) with this exit status.
struct ProgramEnd {
  int status;
};

inline constexpr int16_t kIllegalFunctionCall = 5;

[[noreturn]] inline void RaiseError(int16_t number) {
  throw BasicError{number};
}
