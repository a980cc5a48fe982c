#include "songfile/song_rescue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "system/bounded_write.h"
#include "system/file_io.h"
#include "text/terminal_safe.h"

namespace {

// A song is at most 32767 characters; with its line end it fits.
constexpr std::size_t kImageCapacity = 32767 + 2;
constexpr int kMaxDirectories = 4;
constexpr std::size_t kLineCapacity = 4096 + 128;
// Long enough for any terminal that still reads; a frozen one is given up on.
constexpr int kReportOnSignalMs = 200;

struct Image {
  char bytes[kImageCapacity];
  std::size_t length = 0;
};

// The main thread writes only the image that is not active, then makes it active, so a handler
// that interrupts it finds a whole image either way.
struct RescueState {
  std::atomic<bool> exists{false};
  std::atomic<int> active{-1};  // -1: nothing to keep
  Image images[2];
  int directory_fds[kMaxDirectories];
  char directory_shown[kMaxDirectories][kLineCapacity / 2];  // as the report names it
  int directory_count = 0;
  char names[kRescueNameCount][16];
  int report_fd = -1;
  int own_report_fd = -1;  // the terminal report_fd names opened again, not blocking; or -1
  std::atomic<bool> written{false};
  std::atomic<bool> reported{false};
  int written_directory = -1;  // where the file went, or -1 when none could be made
  int written_name = -1;
  bool unsynced = false;  // written, but the flush to the disk failed
  int spare_fd = -1;      // held from the start and let go for the file: no limit can stop it
};
RescueState g_rescue;

static_assert(std::atomic<int>::is_always_lock_free, "handlers need lock-free flags");

void CopyText(char* target, std::size_t capacity, std::string_view text) {
  const std::size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}

// Plain loops: what a handler calls must be async-signal-safe.
std::size_t Append(char* line, std::size_t at, const char* text) {
  while (*text != '\0' && at < kLineCapacity - 1) line[at++] = *text++;
  return at;
}

enum class Tried { kCannot, kTaken, kWritten, kWrittenUnsynced };

// A new file in the directory, never over an existing one.
Tried TryName(int directory_fd, const char* name, const Image& image) {
  int fd = -1;
  do {
    fd = openat(directory_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == EEXIST ? Tried::kTaken : Tried::kCannot;
  bool written = WriteAll(fd, {image.bytes, image.length}) == 0;
  // The song should be on the disk, not only in a cache, when the program is gone; where the
  // flush fails the cache may still get it there, and a removed file surely would not.
  const bool synced = written && (fsync(fd) == 0 || errno == EINVAL);
  if (close(fd) != 0 && errno != EINTR && errno != EIO) written = false;
  if (!written) {
    unlinkat(directory_fd, name, 0);
    return Tried::kCannot;
  }
  return synced ? Tried::kWritten : Tried::kWrittenUnsynced;
}

[[noreturn]] void ThrowLastError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Report's work; a `timeout_ms` of -1 waits as long as the writing takes.
void ReportTo(int fd, int timeout_ms) {
  if (!g_rescue.written.load() || g_rescue.reported.exchange(true)) return;
  const int saved_errno = errno;
  char line[kLineCapacity];
  std::size_t length = 0;
  if (g_rescue.written_name >= 0) {
    length = Append(line, length, "lurutin: the song had not been saved; it is kept in ");
    length = Append(line, length, g_rescue.directory_shown[g_rescue.written_directory]);
    length = Append(line, length, g_rescue.names[g_rescue.written_name]);
    if (g_rescue.unsynced) length = Append(line, length, ", but the disk may not have it");
  } else {
    length = Append(line, length,
                    "lurutin: the song had not been saved, and no file could be made to keep it");
  }
  line[length++] = '\n';
  if (timeout_ms < 0) {
    WriteAll(fd, {line, length});
  } else {
    WriteWithin(fd, line, length, timeout_ms);
  }
  errno = saved_errno;
}

// Too few descriptors now would mean no rescue later: a failure to report at the start.
void TakeDescriptors(const std::vector<std::string>& directories) {
  g_rescue.spare_fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (g_rescue.spare_fd < 0) ThrowLastError("a descriptor for the rescue file");
  g_rescue.own_report_fd = OpenNonBlockingWriter(g_rescue.report_fd);
  for (const std::string& directory : directories) {
    if (g_rescue.directory_count == kMaxDirectories) break;
    // Missing or closed to the user: it takes no file (-1).
    const int fd = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE)) ThrowLastError(directory.c_str());
    const int index = g_rescue.directory_count++;
    g_rescue.directory_fds[index] = fd;
    CopyText(
        g_rescue.directory_shown[index], sizeof g_rescue.directory_shown[index],
        directory == "." ? "" : SafeForTerminal(directory) + (directory.ends_with('/') ? "" : "/"));
  }
}

// Everything the constructor took, given back.
void Release() {
  g_rescue.active = -1;
  for (int i = 0; i < g_rescue.directory_count; ++i) {
    if (g_rescue.directory_fds[i] >= 0) close(g_rescue.directory_fds[i]);
  }
  g_rescue.directory_count = 0;
  if (g_rescue.own_report_fd >= 0) close(g_rescue.own_report_fd);
  g_rescue.own_report_fd = -1;
  if (g_rescue.spare_fd >= 0) close(g_rescue.spare_fd);
  g_rescue.spare_fd = -1;
  g_rescue.exists = false;
}

}  // namespace

std::string RescueFileName(int attempt) {
  if (attempt == 0) return "pelastus.mus";
  char name[16];
  std::snprintf(name, sizeof name, "pelast%02d.mus", attempt % 100);
  return name;
}

SongRescue::SongRescue(const std::vector<std::string>& directories, int report_fd) {
  if (g_rescue.exists.exchange(true)) throw std::logic_error("only one SongRescue at a time");
  g_rescue.active = -1;
  g_rescue.written = false;
  g_rescue.reported = false;
  g_rescue.written_directory = -1;
  g_rescue.written_name = -1;
  g_rescue.unsynced = false;
  g_rescue.report_fd = report_fd;
  g_rescue.directory_count = 0;
  try {
    TakeDescriptors(directories);
  } catch (...) {
    Release();
    throw;
  }
  for (int attempt = 0; attempt < kRescueNameCount; ++attempt) {
    CopyText(g_rescue.names[attempt], sizeof g_rescue.names[attempt], RescueFileName(attempt));
  }
}

SongRescue::~SongRescue() {
  Release();
}

void SongRescue::Keep(std::string_view file_bytes) {
  const int active = g_rescue.active.load();
  if (active >= 0) {
    const Image& current = g_rescue.images[active];
    if (current.length == file_bytes.size() &&
        std::memcmp(current.bytes, file_bytes.data(), file_bytes.size()) == 0) {
      return;
    }
  }
  const int spare = active == 0 ? 1 : 0;
  Image& image = g_rescue.images[spare];
  image.length = std::min(file_bytes.size(), kImageCapacity);
  std::memcpy(image.bytes, file_bytes.data(), image.length);
  g_rescue.active = spare;
}

void SongRescue::Forget() {
  g_rescue.active = -1;
}

bool SongRescue::Write() {
  const int saved_errno = errno;
  if (!g_rescue.written.exchange(true)) {
    const int active = g_rescue.active.load();
    if (active >= 0 && g_rescue.spare_fd >= 0) {
      close(g_rescue.spare_fd);
      g_rescue.spare_fd = -1;
    }
    for (int d = 0; active >= 0 && d < g_rescue.directory_count && g_rescue.written_name < 0; ++d) {
      for (int attempt = 0; attempt < kRescueNameCount; ++attempt) {
        const Tried result =
            TryName(g_rescue.directory_fds[d], g_rescue.names[attempt], g_rescue.images[active]);
        if (result == Tried::kTaken) continue;
        if (result != Tried::kCannot) {
          g_rescue.written_directory = d;
          g_rescue.written_name = attempt;
          g_rescue.unsynced = result == Tried::kWrittenUnsynced;
        }
        break;
      }
    }
    // Nothing kept: nothing to report either.
    if (active < 0) g_rescue.reported = true;
  }
  errno = saved_errno;
  return g_rescue.written_name >= 0;
}

void SongRescue::Report(int fd) {
  ReportTo(fd, -1);
}

void SongRescue::WriteAndReport() {
  Write();
  ReportTo(g_rescue.own_report_fd >= 0 ? g_rescue.own_report_fd : g_rescue.report_fd,
           kReportOnSignalMs);
}
