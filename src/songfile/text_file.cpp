#include "songfile/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <utility>

#include "songfile/file_name_rules.h"
#include "songfile/os_errors.h"
#include "text/basic_error.h"

namespace {

constexpr std::size_t kWriteBufferBytes = 64 * 1024;
constexpr int kTemporaryNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as for any new file

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A missing entry is a missing file only where its directory exists.
[[noreturn]] void RaiseHostError(FileStep step, int error, const std::string& path) {
  if (error == ENOENT && !IsDirectory(ParentOf(path))) RaiseError(kPathNotFound);
  RaiseError(ErrorNumber(step, error));
}

// A link is written through: the file it names gets the song, the link stays.
std::string ResolvedPath(const std::string& path) {
  if (!IsSymbolicLink(path)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) RaiseHostError(FileStep::kCreate, errno, path);
  std::string result(resolved);
  std::free(resolved);
  return result;
}

struct WriteTarget {
  std::string path;
  std::optional<mode_t> replaced_mode;  // the permissions of the file it replaces
};

// Where the song is to go, refused when no song could be written there.
WriteTarget CheckWriteTarget(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) RaiseError(kPathFileAccess);
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      RaiseHostError(FileStep::kCreate, errno, path);
    }
    return {ResolvedPath(path), info.st_mode & 07777};
  }
  const int error = errno;
  // A link to nothing gives ENOENT too, and counts as a file not found.
  if (error != ENOENT || IsSymbolicLink(path) || !IsDirectory(ParentOf(path))) {
    RaiseHostError(FileStep::kCreate, error, path);
  }
  return {path, std::nullopt};
}

}  // namespace

// The song goes to a new file in the target's directory and replaces the target only once all
// of it is written, so a failed save never leaves a cut-off song where the old one was.
TextFileWriter::TextFileWriter(std::string_view full_name) try {
  CheckFileName(full_name);
  const WriteTarget target = CheckWriteTarget(HostPath(full_name));
  target_path_ = target.path;
  CreatePendingFile(ParentOf(target_path_));
  if (target.replaced_mode && fchmod(file_.Get(), *target.replaced_mode) != 0) {
    RaiseError(ErrorNumber(FileStep::kCreate, errno));
  }
  buffer_.reserve(kWriteBufferBytes);
} catch (const std::bad_alloc&) {
  RaiseError(kOutOfMemory);
}

void TextFileWriter::CreatePendingFile(const std::string& directory) {
  const std::string prefix = directory + "/.lurutin-" + std::to_string(getpid()) + "-";
  for (int attempt = 0;; ++attempt) {
    std::string candidate = prefix + std::to_string(attempt) + ".tmp";
    file_.Reset(
        open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, kNewFileMode));
    if (file_.IsOpen()) {
      pending_.path = std::move(candidate);
      return;
    }
    if (errno != EEXIST || attempt + 1 == kTemporaryNameAttempts) {
      RaiseHostError(FileStep::kCreate, errno, target_path_);
    }
  }
}

void TextFileWriter::WriteLine(std::string_view text) {
  buffer_.append(text);
  buffer_.append("\r\n");
  if (buffer_.size() >= kWriteBufferBytes) Flush();
}

void TextFileWriter::Close() {
  Flush();
  if (fsync(file_.Get()) != 0) Fail(errno);
  if (const int error = file_.Close(); error != 0) Fail(error);
  if (rename(pending_.path.c_str(), target_path_.c_str()) != 0) Fail(errno);
  pending_.path.clear();
}

void TextFileWriter::Flush() {
  std::size_t written = 0;
  while (written < buffer_.size()) {
    const ssize_t count = write(file_.Get(), buffer_.data() + written, buffer_.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    written += static_cast<std::size_t>(count);
  }
  buffer_.clear();
}

void TextFileWriter::Fail(int error) {
  file_.Close();
  pending_.Remove();
  RaiseError(ErrorNumber(FileStep::kWrite, error));
}

void TextFileWriter::PendingFile::Remove() {
  if (path.empty()) return;
  unlink(path.c_str());
  path.clear();
}

TextFileReader::TextFileReader(std::string_view full_name) try
    : fields_([this](char* buffer, std::size_t capacity) { return Refill(buffer, capacity); }) {
  CheckFileName(full_name);
  Open(HostPath(full_name));
} catch (const std::bad_alloc&) {
  RaiseError(kOutOfMemory);
}

TextFileReader::TextFileReader(const HostFilePath& host_path) try
    : fields_([this](char* buffer, std::size_t capacity) { return Refill(buffer, capacity); }) {
  Open(host_path.path);
} catch (const std::bad_alloc&) {
  RaiseError(kOutOfMemory);
}

void TextFileReader::Open(const std::string& path) {
  // Not blocking, so a FIFO cannot hang the open; only a regular file is read at all, so a
  // device that never ends is never read.
  file_.Reset(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file_.IsOpen()) RaiseHostError(FileStep::kOpenForReading, errno, path);
  struct stat info {};
  if (fstat(file_.Get(), &info) != 0) RaiseError(ErrorNumber(FileStep::kOpenForReading, errno));
  if (!S_ISREG(info.st_mode)) RaiseError(kPathFileAccess);
}

std::string TextFileReader::ReadField() {
  try {
    return fields_.ReadField();
  } catch (const std::bad_alloc&) {
    RaiseError(kOutOfStringSpace);
  }
}

void TextFileReader::Close() {
  file_.Close();
}

std::size_t TextFileReader::Refill(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t count = read(file_.Get(), buffer, capacity);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) RaiseError(ErrorNumber(FileStep::kRead, errno));
  }
}
