#include "songfile/file_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "songfile/os_errors.h"
#include "text/basic_error.h"

namespace {

// A long run of NULs is passed over eight bytes at a time.
std::size_t FirstNonNul(const char* bytes, std::size_t from, std::size_t count) {
  std::size_t i = from;
  for (uint64_t word = 0; i + sizeof word <= count; i += sizeof word) {
    std::memcpy(&word, bytes + i, sizeof word);
    if (word != 0) break;
  }
  while (i < count && bytes[i] == 0) ++i;
  return i;
}

}  // namespace

std::size_t SqueezeNulRuns(char* bytes, std::size_t count, bool& after_nul) {
  std::size_t kept = 0;
  std::size_t i = 0;
  while (i < count) {
    if (after_nul) {
      i = FirstNonNul(bytes, i, count);
      if (i == count) break;
    }
    // Everything up to and with the next NUL stays.
    const void* nul = std::memchr(bytes + i, 0, count - i);
    const std::size_t end = nul ? static_cast<const char*>(nul) - bytes + 1 : count;
    std::memmove(bytes + kept, bytes + i, end - i);
    kept += end - i;
    i = end;
    after_nul = nul != nullptr;
  }
  return kept;
}

std::size_t FileData::Read(char* buffer, std::size_t capacity) {
  for (;;) {
    if (ended_) return 0;
    // A hole reads as NULs: one of them stands for it.
    if (SkipHole() && !after_nul_) {
      buffer[0] = '\0';
      after_nul_ = true;
      return 1;
    }
    if (ended_) return 0;
    const ssize_t count = pread(file_.Get(), buffer, capacity, position_);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) RaiseError(ErrorNumber(FileStep::kRead, errno));
    if (count == 0) {
      ended_ = true;
      return 0;
    }
    position_ += count;
    const std::size_t kept = SqueezeNulRuns(buffer, static_cast<std::size_t>(count), after_nul_);
    if (kept > 0) return kept;
  }
}

// True when the position was in a hole and has moved past it; where only a hole is left, the
// end is reached too.
bool FileData::SkipHole() {
  const off_t data = lseek(file_.Get(), position_, SEEK_DATA);
  if (data > position_) {
    position_ = data;
    return true;
  }
  // Data here, or a file system that cannot tell: read on.
  if (data >= 0 || errno != ENXIO) return false;
  ended_ = true;
  struct stat info {};
  return fstat(file_.Get(), &info) == 0 && position_ < info.st_size;
}
