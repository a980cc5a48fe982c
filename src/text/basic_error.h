#pragma once

#include <cstdint>

// A failing operation throws its error number; the error trap in main() catches it.
struct BasicError {
  int16_t number;
};

// The error numbers the program raises; ErrorMessage gives each one's text.
inline constexpr int16_t kIllegalFunctionCall = 5;
inline constexpr int16_t kOverflow = 6;
inline constexpr int16_t kOutOfMemory = 7;
inline constexpr int16_t kOutOfStringSpace = 14;
inline constexpr int16_t kDeviceFault = 25;
inline constexpr int16_t kFileNotFound = 53;
inline constexpr int16_t kDeviceIoError = 57;
inline constexpr int16_t kDiskFull = 61;
inline constexpr int16_t kInputPastEnd = 62;
inline constexpr int16_t kBadFileName = 64;
inline constexpr int16_t kTooManyFiles = 67;
inline constexpr int16_t kDeviceUnavailable = 68;
inline constexpr int16_t kPermissionDenied = 70;
inline constexpr int16_t kDiskNotReady = 71;
inline constexpr int16_t kDiskMediaError = 72;
inline constexpr int16_t kPathFileAccess = 75;
inline constexpr int16_t kPathNotFound = 76;

// The message text of an error number, for the fatal report.
const char* ErrorMessage(int16_t number);

[[noreturn]] inline void RaiseError(int16_t number) {
  throw BasicError{number};
}
