#pragma once

// A file written beside its target under a temporary name and put in its place only when it is
// complete, so the target is never half-written: on any failure, or when Commit is never
// reached, the old file (or no file) stays. Failures throw std::system_error with the errno.

#include <cstdint>
#include <string>
#include <string_view>

class ReplacingFile {
 public:
  explicit ReplacingFile(std::string target_path);
  ~ReplacingFile();  // removes the temporary file unless it was committed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  void Write(std::string_view bytes);
  void WriteAt(uint64_t offset, std::string_view bytes);
  // Writes out, syncs and renames over the target.
  void Commit();

 private:
  [[noreturn]] void Fail(const char* what);

  std::string target_path_;
  std::string temporary_path_;
  int fd_ = -1;
};
