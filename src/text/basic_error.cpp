/*
 * Finds the text of an error number by walking a constant table; a number not listed there gets
 * "Unprintable error", so the result is never null.
 */
#include "text/basic_error.h"

namespace {

struct Message {
  int16_t number;
  const char* text;
};

constexpr Message kMessages[] = {
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of memory"},
    {kOutOfStringSpace, "Out of string space"},
    {kDeviceFault, "Device fault"},
    {kFileNotFound, "File not found"},
    {kDeviceIoError, "Device I/O error"},
    {kDiskFull, "Disk full"},
    {kInputPastEnd, "Input past end of file"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kPathFileAccess, "Path/File access error"},
    {kPathNotFound, "Path not found"},
};

}  // namespace

// The texts are string literals, so the pointer stays valid for the whole run and the caller frees
// nothing.
const char* ErrorMessage(int16_t number) {
  for (const Message& message : kMessages) {
    if (message.number == number) return message.text;
  }
  return "Unprintable error";
}
