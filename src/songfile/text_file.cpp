/*
 * Writes song files whole and reads them field by field. A writer opens its target at
 * construction, gathers lines in memory and hands them over together in Close. A reader opens a
 * regular file, and fields_ draws its blocks from data_, which works on file_. Failures reported
 * as errno values, and failed allocations, leave here as the song commands' error numbers.
 */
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

}  // namespace

TextFileWriter::TextFileWriter(std::string_view full_name) try {
  CheckFileName(full_name);
  const std::string path = HostPath(full_name);
  if (const int error = file_.Open(path, {.streams = false, .keep_old = true}); error != 0) {
    RaiseFileError(FileStep::kCreate, error, path);
  }
} catch (const std::bad_alloc&) {
  RaiseError(kOutOfMemory);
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
  if (const int error = file_.ReplaceWith(content_); error != 0) {
    RaiseError(ErrorNumber(FileStep::kWrite, error));
  }
}

// The lambda captures this, so the reader must stay at its address while fields_ is in use. The
// function try block also covers the members' construction, not just the body.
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
  // The file is already open here, so ErrorNumber is enough and the path needs no check for a
  // missing directory.
  if (fstat(file_.Get(), &info) != 0) RaiseError(ErrorNumber(FileStep::kOpenForReading, errno));
  // Opening a directory read-only succeeds, so this test turns it down as well.
  if (!S_ISREG(info.st_mode)) RaiseError(kPathFileAccess);
}

std::string TextFileReader::ReadField() {
  try {
    return fields_.ReadField();
  } catch (const std::bad_alloc&) {
    // Running out of memory in a field has its own number, unlike in the constructors, which raise
    // kOutOfMemory.
    RaiseError(kOutOfStringSpace);
  }
}

void TextFileReader::Close() {
  file_.Close();
}
