#include "songfile/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "songfile/file_name_rules.h"
#include "songfile/os_errors.h"
#include "system/file_io.h"
#include "text/basic_error.h"

namespace {

constexpr std::size_t kReadBlockBytes = 128 << 10;

// The permissions a file created now would get.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// After a rename, the directory holds the new name only once it is flushed too. The song is in
// place already, so a failure here has nothing left to undo.
void FlushDirectory(const std::string& directory) {
  FileDescriptor entries;
  entries.Reset(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (entries.IsOpen()) fsync(entries.Get());
}

bool IsOutOfSpace(int error) {
  return error == ENOSPC || error == EDQUOT;
}

}  // namespace

TextFileWriter::TextFileWriter(std::string_view full_name) try {
  CheckFileName(full_name);
  target_ = InspectSaveTarget(HostPath(full_name));
  if (!RenameKeepsTheFile(target_) || !StartReplacement()) rewrite_.emplace(target_.path);
} catch (const std::bad_alloc&) {
  RaiseError(kOutOfMemory);
}

// False when no new file could be made to replace the old one, which can still be rewritten.
bool TextFileWriter::StartReplacement() {
  if (const int error = replacement_.Create(ParentDirectory(target_.path)); error != 0) {
    if (target_.exists) return false;
    RaiseFileError(FileStep::kCreate, error, target_.path);
  }
  if (!target_.exists) return true;
  // The new file must belong to the old one's group, or the people it was shared with lose it.
  struct stat made {};
  if (fstat(replacement_.Fd(), &made) != 0 ||
      (made.st_gid != target_.info.st_gid &&
       fchown(replacement_.Fd(), -1, target_.info.st_gid) != 0)) {
    replacement_.Remove();
    return false;
  }
  return true;
}

void TextFileWriter::WriteLine(std::string_view text) {
  try {
    content_.append(text);
    content_.append("\r\n");
  } catch (const std::bad_alloc&) {
    RaiseError(kOutOfMemory);
  }
}

void TextFileWriter::Close() {
  if (replacement_.Exists()) {
    if (WriteReplacement()) return;
    rewrite_.emplace(target_.path);
  }
  if (rewrite_) {
    rewrite_->Replace(content_);
    rewrite_.reset();
  }
}

// False when the disk had no room for a second copy of the song; the old file can still be
// rewritten in place then.
bool TextFileWriter::WriteReplacement() {
  const int fd = replacement_.Fd();
  const mode_t mode = target_.exists ? target_.info.st_mode & 07777 : NewFileMode();
  int error = WriteAllAt(fd, content_, 0);
  // Until now only its owner could read the file.
  if (error == 0 && fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (error == 0) error = replacement_.CloseFile();
  if (error == 0) error = replacement_.MoveTo(target_.path);
  if (error == 0) {
    FlushDirectory(ParentDirectory(target_.path));
    return true;
  }
  replacement_.Remove();
  if (target_.exists && IsOutOfSpace(error)) return false;
  RaiseError(ErrorNumber(FileStep::kWrite, error));
}

TextFileReader::TextFileReader(std::string_view full_name) try
    : data_(file_),
      fields_([this](char* buffer, std::size_t capacity) { return data_.Read(buffer, capacity); },
              kReadBlockBytes) {
  CheckFileName(full_name);
  Open(HostPath(full_name));
} catch (const std::bad_alloc&) {
  RaiseError(kOutOfMemory);
}

TextFileReader::TextFileReader(const HostFilePath& host_path) try
    : data_(file_),
      fields_([this](char* buffer, std::size_t capacity) { return data_.Read(buffer, capacity); },
              kReadBlockBytes) {
  Open(host_path.path);
} catch (const std::bad_alloc&) {
  RaiseError(kOutOfMemory);
}

void TextFileReader::Open(const std::string& path) {
  // Not blocking, so a FIFO cannot hang the open; only a regular file is read at all, so a
  // device that never ends is never read.
  file_.Reset(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file_.IsOpen()) RaiseFileError(FileStep::kOpenForReading, errno, path);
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
