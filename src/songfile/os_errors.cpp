#include "songfile/os_errors.h"

#include <cerrno>
#include <span>

namespace {

struct Mapping {
  int error;
  int16_t number;
};

// The same on every step. No medium in a drive is "Disk not ready"; ENOTDIR means a part of
// the path is no directory.
constexpr Mapping kCommon[] = {
    {ENOMEDIUM, 71}, {EMEDIUMTYPE, 72}, {ENOMEM, 7},  {ENAMETOOLONG, 64},
    {ENOTDIR, 76},   {EMFILE, 67},      {ENFILE, 67},
};

constexpr Mapping kOpenForReading[] = {
    {ENOENT, 53}, {EACCES, 75}, {EPERM, 75},  {EISDIR, 75},  {ENXIO, 75},
    {ENODEV, 75}, {EBUSY, 70},  {EAGAIN, 70}, {ETXTBSY, 70}, {EIO, 57},
};

// Only a file that vanished under us or a link to nothing gives ENOENT here. No space while
// creating is a full directory or a file system out of entries.
constexpr Mapping kCreate[] = {
    {ENOENT, 53}, {EACCES, 75}, {EPERM, 75}, {EISDIR, 75}, {ENXIO, 75},
    {ENODEV, 75}, {EROFS, 70},  {EBUSY, 70}, {EAGAIN, 70}, {ETXTBSY, 70},
    {ENOSPC, 67}, {EDQUOT, 67}, {EIO, 57},
};

constexpr Mapping kWrite[] = {
    {ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61},  {EIO, 25},
    {EROFS, 70},  {EBUSY, 70},  {EAGAIN, 70}, {ETXTBSY, 70},
};

constexpr Mapping kRead[] = {
    {EISDIR, 75}, {EACCES, 75}, {EPERM, 75}, {EAGAIN, 70}, {EIO, 57},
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
      return 53;  // a refused open counts as a file not found
    case FileStep::kCreate:
      return 67;
    case FileStep::kWrite:
    case FileStep::kRead:
      return 75;  // a refused write or read
  }
  return 57;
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
