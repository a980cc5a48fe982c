#include "songfile/os_errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <span>

#include "songfile/file_name_rules.h"
#include "text/basic_error.h"

namespace {

struct Mapping {
  int error;
  int16_t number;
};

// The same on every step. No medium in a drive is "Disk not ready"; ENOTDIR means a part of
// the path is no directory.
constexpr Mapping kCommon[] = {
    {ENOMEDIUM, kDiskNotReady},   {EMEDIUMTYPE, kDiskMediaError}, {ENOMEM, kOutOfMemory},
    {ENAMETOOLONG, kBadFileName}, {ENOTDIR, kPathNotFound},       {EMFILE, kTooManyFiles},
    {ENFILE, kTooManyFiles},
};

constexpr Mapping kOpenForReading[] = {
    {ENOENT, kFileNotFound},    {EACCES, kPathFileAccess},   {EPERM, kPathFileAccess},
    {EISDIR, kPathFileAccess},  {ENXIO, kPathFileAccess},    {ENODEV, kPathFileAccess},
    {EBUSY, kPermissionDenied}, {EAGAIN, kPermissionDenied}, {ETXTBSY, kPermissionDenied},
    {EIO, kDeviceIoError},
};

// Only a file that vanished under us or a link to nothing gives ENOENT here. No space while
// creating is a full directory or a file system out of entries.
constexpr Mapping kCreate[] = {
    {ENOENT, kFileNotFound},      {EACCES, kPathFileAccess},  {EPERM, kPathFileAccess},
    {EISDIR, kPathFileAccess},    {ENXIO, kPathFileAccess},   {ENODEV, kPathFileAccess},
    {EROFS, kPermissionDenied},   {EBUSY, kPermissionDenied}, {EAGAIN, kPermissionDenied},
    {ETXTBSY, kPermissionDenied}, {ENOSPC, kTooManyFiles},    {EDQUOT, kTooManyFiles},
    {EIO, kDeviceIoError},
};

constexpr Mapping kWrite[] = {
    {ENOSPC, kDiskFull},         {EDQUOT, kDiskFull},          {EFBIG, kDiskFull},
    {EIO, kDeviceFault},         {EROFS, kPermissionDenied},   {EBUSY, kPermissionDenied},
    {EAGAIN, kPermissionDenied}, {ETXTBSY, kPermissionDenied},
};

constexpr Mapping kRead[] = {
    {EISDIR, kPathFileAccess},   {EACCES, kPathFileAccess}, {EPERM, kPathFileAccess},
    {EAGAIN, kPermissionDenied}, {EIO, kDeviceIoError},
};

std::span<const Mapping> StepTable(FileStep step) {
  switch (step) {
    case FileStep::kOpenForReading:
      return kOpenForReading;
    case FileStep::kCreate:
      return kCreate;
    case FileStep::kWrite:
      return kWrite;
    case FileStep::kRead:
      return kRead;
  }
  return {};
}

// What each step answers when nothing in its table matches, a loop of links (ELOOP) among
// them: an open the host refuses lets the user name another file.
int16_t Otherwise(FileStep step) {
  switch (step) {
    case FileStep::kOpenForReading:
      return kFileNotFound;  // a refused open counts as a file not found
    case FileStep::kCreate:
      return kTooManyFiles;
    case FileStep::kWrite:
    case FileStep::kRead:
      return kPathFileAccess;  // a refused write or read
  }
  return kDeviceIoError;
}

const Mapping* Find(std::span<const Mapping> table, int error) {
  for (const Mapping& mapping : table) {
    if (mapping.error == error) return &mapping;
  }
  return nullptr;
}

}  // namespace

int16_t ErrorNumber(FileStep step, int error) {
  if (const Mapping* common = Find(kCommon, error)) return common->number;
  if (const Mapping* own = Find(StepTable(step), error)) return own->number;
  return Otherwise(step);
}

void RaiseFileError(FileStep step, int error, const std::string& path) {
  struct stat info {};
  const std::string directory = ParentDirectory(path);
  if (error == ENOENT && !(stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
    RaiseError(kPathNotFound);
  }
  RaiseError(ErrorNumber(step, error));
}
