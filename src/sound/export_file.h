#pragma once

// The file an export writes, the careful way (see FileReplacement): "-" is standard output, a
// FIFO or a device is written into, anything else is replaced only once the export is whole.
// Failures throw std::system_error with the errno; without a Commit the old file stays.

#include <cstdint>
#include <string>
#include <string_view>

#include "system/file_replacement.h"

class ExportFile {
 public:
  // `size_bytes` is the length of all that will be written.
  ExportFile(const std::string& path, uint64_t size_bytes);

  void Write(std::string_view bytes);
  void Commit();

 private:
  FileReplacement file_;
};
