// The two ways a song is saved over an old file: a new file renamed over it where that keeps all
// the old file had, the old file rewritten in place otherwise; and the new file of a save.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "songfile/text_file.h"
#include "songfile_test_files.h"
#include "system/ending_signals.h"
#include "system/temporary_file.h"

// The saves' flushes, cuts and reservations pass through here, so a test can act at the very
// moment one of them is made: send a signal, or fail it as a faulty disk or a file system
// without reservations would.
enum class Meddle {
  kNothing,
  kSignalAtFlush,
  kSignalAtCut,
  kSignalAtCreate,
  kFailFlush,
  kNoReservations
};
std::atomic<Meddle> g_meddle{Meddle::kNothing};
std::atomic<int> g_meddle_signal{SIGTERM};

extern "C" int fsync(int fd) {
  if (g_meddle == Meddle::kSignalAtFlush) raise(g_meddle_signal);
  if (g_meddle == Meddle::kFailFlush) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int ftruncate(int fd, off_t length) {
  if (g_meddle == Meddle::kSignalAtCut) raise(g_meddle_signal);
  return static_cast<int>(syscall(SYS_ftruncate, fd, length));
}

// The new file of a save is made here; the C library's own call does it.
extern "C" int mkostemps(char* name_pattern, int suffix_length, int flags) {
  using Real = int (*)(char*, int, int);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "mkostemps"));
  const int fd = real(name_pattern, suffix_length, flags);
  if (g_meddle == Meddle::kSignalAtCreate) raise(g_meddle_signal);
  return fd;
}

extern "C" int fallocate(int fd, int mode, off_t offset, off_t length) {
  if (g_meddle == Meddle::kNoReservations) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fallocate, fd, mode, offset, length));
}

namespace {

namespace fs = std::filesystem;

constexpr gid_t kSharedGroup = 4242;
const std::string kOldSong = "T125 C4   D4   E4   F4   G4   \r\n";

void Save(const std::string& name, const std::string& text) {
  TextFileWriter file(name);
  file.WriteLine(text);
  file.Close();
}

// The names in `directory` that a save may have left behind.
std::vector<std::string> TemporaryNames(const std::string& directory = ".") {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename();
    if (name.starts_with(".lurutin")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SavingWays, OwnFileIsReplacedByANewOne) {
  ScratchDirectory directory;
  WriteBytes("laulu.mus", kOldSong);
  chmod("laulu.mus", 0604);
  const ino_t old_inode = StatOf("laulu.mus").st_ino;
  Save("laulu.mus", "T125 ");
  EXPECT_EQ(ReadBytes("laulu.mus"), "T125 \r\n");
  EXPECT_NE(StatOf("laulu.mus").st_ino, old_inode);
  EXPECT_EQ(StatOf("laulu.mus").st_mode & 07777, 0604u);
}

// Files a rename would change for someone: each is rewritten in place, as the user the case
// names, and keeps its inode, links, owner, group and mode. The old song is longer than the new
// one, so the rewrite must also cut it.
TEST(SavingWays, RewritesInPlaceWhereARenameWouldLoseSomething) {
  struct Case {
    const char* what;
    const char* name;
    uid_t file_owner;
    gid_t file_group;
    mode_t file_mode;
    mode_t directory_mode;  // of the directory "kansio" the file is in
    std::vector<gid_t> user_groups;
    const char* second_link;  // another name of the same file, or nullptr
  };
  const Case cases[] = {
      {"a writable file in a read-only directory",
       "kansio/laulu.mus",
       kNobody,
       kNobody,
       0644,
       0555,
       {},
       nullptr},
      {"a hard-linked file", "kansio/laulu.mus", kNobody, kNobody, 0644, 0777, {}, "toinen.mus"},
      {"a file shared with a group, of another owner",
       "kansio/laulu.mus",
       0,
       kSharedGroup,
       0664,
       0777,
       {kSharedGroup},
       nullptr},
      {"an own file of a group the user is not in",
       "kansio/laulu.mus",
       kNobody,
       kSharedGroup,
       0640,
       0777,
       {},
       nullptr},
      {"a file of another owner that anyone may write",
       "kansio/laulu.mus",
       0,
       0,
       0666,
       0777,
       {},
       nullptr},
  };
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up files of other users";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory directory;
    chmod(directory.Path().c_str(), 0755);
    fs::create_directory("kansio");
    const std::string old_song = kOldSong + std::string(5000, 'x');
    WriteBytes(c.name, old_song);
    if (c.second_link) fs::create_hard_link(c.name, std::string("kansio/") + c.second_link);
    ASSERT_EQ(chown(c.name, c.file_owner, c.file_group), 0);
    ASSERT_EQ(chmod(c.name, c.file_mode), 0);
    ASSERT_EQ(chmod("kansio", c.directory_mode), 0);
    const struct stat before = StatOf(c.name);

    EXPECT_EQ(ErrorAsUser(kNobody, kNobody, c.user_groups, [&] { Save(c.name, "T125 C4   "); }), 0);
    const struct stat after = StatOf(c.name);
    EXPECT_EQ(ReadBytes(c.name), "T125 C4   \r\n");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(after.st_uid, c.file_owner);
    EXPECT_EQ(after.st_gid, c.file_group);
    EXPECT_EQ(after.st_mode & 07777, c.file_mode);
    if (c.second_link) {
      EXPECT_EQ(ReadBytes(std::string("kansio/") + c.second_link), "T125 C4   \r\n");
    }
    chmod("kansio", 0777);
    EXPECT_TRUE(TemporaryNames("kansio").empty());
  }
}

// An access list or a user's own attribute would not come along to a new file.
TEST(SavingWays, FileWithExtendedAttributesIsRewrittenInPlace) {
  ScratchDirectory directory;
  WriteBytes("laulu.mus", kOldSong);
  if (setxattr("laulu.mus", "user.tekija", "mina", 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system";
  }
  const ino_t old_inode = StatOf("laulu.mus").st_ino;
  Save("laulu.mus", "T125 ");
  EXPECT_EQ(ReadBytes("laulu.mus"), "T125 \r\n");
  EXPECT_EQ(StatOf("laulu.mus").st_ino, old_inode);
  char value[8] = {};
  EXPECT_EQ(getxattr("laulu.mus", "user.tekija", value, sizeof value), 4);
}

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory("pieni");
    small_.emplace("pieni", 64 * 1024);
    if (!small_->Mounted()) GTEST_SKIP() << "no permission to mount a small file system";
    WriteBytes("pieni/laulu.mus", kOldSong);
    fs::create_hard_link("pieni/laulu.mus", "pieni/linkki.mus");
    WriteBytes("pieni/oma.mus", kOldSong);
    // Another user's file the user may write but not read: nothing could be put back.
    WriteBytes("pieni/vieras.mus", kOldSong);
    chmod("pieni/vieras.mus", 0622);
    chmod(directory_.Path().c_str(), 0755);
    FillUp("pieni/taysi");
  }
  ScratchDirectory directory_;
  std::optional<SmallFileSystem> small_;
};

// No room for a second file, but the song fits where the old one is: rewritten in place.
TEST_F(FullDisk, SongThatFitsIsSavedInPlace) {
  for (const char* name : {"pieni/oma.mus", "pieni/laulu.mus"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf([&] { Save(name, "T125 A4   "); }), 0);
    EXPECT_EQ(ReadBytes(name), "T125 A4   \r\n");
  }
  EXPECT_EQ(ReadBytes("pieni/linkki.mus"), "T125 A4   \r\n");
  EXPECT_TRUE(TemporaryNames("pieni").empty());
}

// A longer song finds no room either way: 61 before a byte of the old song is overwritten.
TEST_F(FullDisk, LongerSongFailsAndKeepsTheOldOne) {
  for (const char* name : {"pieni/oma.mus", "pieni/laulu.mus"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf([&] {
                TextFileWriter file(name);
                for (int i = 0; i < 3; ++i) file.WriteLine(std::string(32000, 'C'));
                file.Close();
              }),
              61);
    EXPECT_EQ(ReadBytes(name), kOldSong);
  }
  EXPECT_EQ(ReadBytes("pieni/linkki.mus"), kOldSong);
  // A file that could not be put back is refused before the room is looked for.
  EXPECT_EQ(ErrorAsUnprivileged([] {
              TextFileWriter file("pieni/vieras.mus");
              for (int i = 0; i < 3; ++i) file.WriteLine(std::string(32000, 'C'));
              file.Close();
            }),
            75);
  EXPECT_EQ(ReadBytes("pieni/vieras.mus"), kOldSong);
  EXPECT_TRUE(TemporaryNames("pieni").empty());
}

// No file can be created, so a new song cannot be saved (67), but an old one can be rewritten.
TEST(SavingWays, NoFreeEntries) {
  ScratchDirectory directory;
  fs::create_directory("pieni");
  SmallFileSystem small("pieni", "nr_inodes=8");
  if (!small.Mounted()) GTEST_SKIP() << "no permission to mount a small file system";
  WriteBytes("pieni/laulu.mus", kOldSong);
  for (int i = 0;; ++i) {
    const int fd = open(("pieni/t" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) break;
    close(fd);
  }
  EXPECT_EQ(ErrorOf([] { Save("pieni/laulu.mus", "T125 B4   "); }), 0);
  EXPECT_EQ(ReadBytes("pieni/laulu.mus"), "T125 B4   \r\n");
  EXPECT_EQ(ErrorOf([] { Save("pieni/uusi.mus", "T125 "); }), 67);
  EXPECT_FALSE(fs::exists("pieni/uusi.mus"));
}

// While the song is written, its new file is its owner's alone; the mode it ends with is the old
// file's, or a new file's under the umask.
TEST(TemporaryFiles, OwnerOnlyUntilInPlace) {
  ScratchDirectory directory;
  WriteBytes("vanha.mus", kOldSong);
  chmod("vanha.mus", 0664);
  const mode_t previous_umask = umask(022);
  for (const char* name : {"vanha.mus", "uusi.mus"}) {
    SCOPED_TRACE(name);
    TextFileWriter file(name);
    const std::vector<std::string> pending = TemporaryNames();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(StatOf(pending[0]).st_mode & 07777, 0600u);
    file.WriteLine("T125 ");
    file.Close();
    EXPECT_TRUE(TemporaryNames().empty());
  }
  umask(previous_umask);
  EXPECT_EQ(StatOf("vanha.mus").st_mode & 07777, 0664u);
  EXPECT_EQ(StatOf("uusi.mus").st_mode & 07777, 0644u);
}

// Names taken beforehand by someone else, the ones a save made in turn from its process number
// included, leave the save as it would be and are left as they were.
TEST(TemporaryFiles, NamesTakenBeforehandCannotStopASave) {
  ScratchDirectory directory;
  WriteBytes("laulu.mus", kOldSong);
  const std::string pid = std::to_string(getpid());
  for (int n = 0; n < 100; ++n)
    WriteBytes(".lurutin-" + pid + "-" + std::to_string(n) + ".tmp", "");
  const auto taken = TemporaryNames();
  std::vector<std::string> used;
  for (int i = 0; i < 3; ++i) {
    TextFileWriter file("laulu.mus");
    for (const std::string& name : TemporaryNames()) {
      if (std::find(taken.begin(), taken.end(), name) == taken.end()) used.push_back(name);
    }
    file.WriteLine("T125 ");
    file.Close();
  }
  EXPECT_EQ(ReadBytes("laulu.mus"), "T125 \r\n");
  EXPECT_EQ(TemporaryNames(), taken);
  ASSERT_EQ(used.size(), 3u);
  EXPECT_NE(used[0], used[1]);
  EXPECT_NE(used[1], used[2]);
}

// A signal that ends the program while the song is written removes the new file through the
// hook its handler calls; the old song stays.
TEST(TemporaryFiles, SignalDuringASaveRemovesTheNewFile) {
  ScratchDirectory directory;
  WriteBytes("laulu.mus", kOldSong);
  const pid_t child = fork();
  if (child == 0) {
    struct sigaction action {};
    action.sa_handler = [](int) {
      RemovePendingTemporaryFile();
      _exit(3);
    };
    sigaction(SIGTERM, &action, nullptr);
    TextFileWriter file("laulu.mus");
    file.WriteLine("T125 C4   ");
    raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(ReadBytes("laulu.mus"), kOldSong);
  EXPECT_EQ(directory.EntryCount(), 1);
}

// A signal the moment the new file is made, a fault's sent by another process among them, finds
// the file's name ready to remove: nothing is left beside the old song.
TEST(TemporaryFiles, SignalAsTheNewFileIsMadeLeavesNothing) {
  for (const int signal_number : {SIGTERM, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal_number));
    ScratchDirectory directory;
    WriteBytes("laulu.mus", kOldSong);
    const pid_t child = fork();
    if (child == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      InstallEndingSignals();
      OnEnding(EndingStep::kRemoveTemporary, RemovePendingTemporaryFile);
      g_meddle = Meddle::kSignalAtCreate;
      g_meddle_signal = signal_number;
      TextFileWriter file("laulu.mus");
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the signal was lost";
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(ReadBytes("laulu.mus"), kOldSong);
    EXPECT_EQ(directory.EntryCount(), 1);
  }
}

// Once the file is in place, or removed, the hook removes nothing, even a file that took the
// new file's name since.
TEST(TemporaryFiles, HookRemovesNothingAfterTheSave) {
  ScratchDirectory directory;
  std::string pending;
  {
    TextFileWriter file("laulu.mus");
    pending = TemporaryNames().at(0);
    file.WriteLine("T125 ");
    file.Close();
  }
  WriteBytes(pending, "someone else's");
  RemovePendingTemporaryFile();
  EXPECT_EQ(ReadBytes(pending), "someone else's");
  { TextFileWriter unfinished("toinen.mus"); }
  RemovePendingTemporaryFile();
  EXPECT_EQ(ReadBytes(pending), "someone else's");
}

// The file-size limit is a full disk to a save: 61, the old song whole, both ways of saving,
// and no signal ends the program.
TEST(FileSizeLimit, SaveFailsWithDiskFull) {
  ScratchDirectory directory;
  WriteBytes("oma.mus", kOldSong);
  WriteBytes("laulu.mus", kOldSong);
  fs::create_hard_link("laulu.mus", "linkki.mus");
  for (const char* name : {"oma.mus", "laulu.mus"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorInChild([&] {
                InstallEndingSignals();
                const rlimit limit{4096, 4096};
                setrlimit(RLIMIT_FSIZE, &limit);
                Save(name, "T125 A4   ");  // within the limit
                TextFileWriter file(name);
                file.WriteLine(std::string(20000, 'C'));
                file.Close();
              }),
              61);
    EXPECT_EQ(ReadBytes(name), "T125 A4   \r\n");
  }
  EXPECT_EQ(ReadBytes("linkki.mus"), "T125 A4   \r\n");
  EXPECT_TRUE(TemporaryNames().empty());
}

// A signal while a song is rewritten in place waits until the file holds the whole new song; the
// program then ends by it as usual. The new song is shorter, so a mix would show the old tail. A
// fault's signal sent, not caused, waits the same way.
TEST(InPlaceRewrite, SignalEndsTheProgramWithTheWholeNewSong) {
  const std::string old_song = kOldSong + std::string(200, 'x');
  for (const auto& [moment, signal_number] :
       {std::pair{Meddle::kSignalAtFlush, SIGTERM}, std::pair{Meddle::kSignalAtCut, SIGTERM},
        std::pair{Meddle::kSignalAtFlush, SIGSEGV}, std::pair{Meddle::kSignalAtCut, SIGBUS}}) {
    SCOPED_TRACE(std::string(moment == Meddle::kSignalAtFlush ? "at the flush, " : "at the cut, ") +
                 strsignal(signal_number));
    ScratchDirectory directory;
    WriteBytes("laulu.mus", old_song);
    fs::create_hard_link("laulu.mus", "linkki.mus");
    const pid_t child = fork();
    if (child == 0) {
      InstallEndingSignals();
      OnEnding(EndingStep::kRemoveTemporary, RemovePendingTemporaryFile);
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      g_meddle = moment;
      g_meddle_signal = signal_number;
      Save("laulu.mus", "T125 C4   ");
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the signal was lost";
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(ReadBytes("laulu.mus"), "T125 C4   \r\n");
    EXPECT_EQ(ReadBytes("linkki.mus"), "T125 C4   \r\n");
    EXPECT_EQ(directory.EntryCount(), 2);
  }
}

// A flush that fails after the new bytes are written: the old song is put back where it can be
// read back, and a file that cannot be read back is refused before a byte is written.
TEST(InPlaceRewrite, FailedFlushLeavesTheOldSongWhole) {
  struct Case {
    const char* what;
    mode_t mode;
    int error;
  };
  const Case cases[] = {
      {"a file that can be read back", 0600, 25},
      {"a write-only file", 0200, 75},
  };
  const std::string old_song = kOldSong + std::string(200, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory directory;
    chmod(directory.Path().c_str(), 0755);
    WriteBytes("laulu.mus", old_song);
    fs::create_hard_link("laulu.mus", "linkki.mus");
    if (geteuid() == 0) {
      ASSERT_EQ(chown("laulu.mus", kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod("laulu.mus", c.mode), 0);
    EXPECT_EQ(ErrorAsUnprivileged([] {
                g_meddle = Meddle::kFailFlush;
                Save("laulu.mus", "T125 C4   ");
              }),
              c.error);
    chmod("laulu.mus", 0600);
    EXPECT_EQ(ReadBytes("laulu.mus"), old_song);
    EXPECT_EQ(ReadBytes("linkki.mus"), old_song);
    EXPECT_EQ(directory.EntryCount(), 2);
  }
}

// A file that cannot be read back is refused before anything changes it, the reservation of the
// room for a longer song included, also where the room is made by writing zeros.
TEST(InPlaceRewrite, WriteOnlyFileIsRefusedByteForByteUnchanged) {
  const std::string old_song = "T125 \r\n";
  for (const Meddle meddle : {Meddle::kNothing, Meddle::kNoReservations}) {
    SCOPED_TRACE(meddle == Meddle::kNothing ? "room reserved" : "no reservations");
    ScratchDirectory directory;
    chmod(directory.Path().c_str(), 0755);
    WriteBytes("laulu.mus", old_song);
    fs::create_hard_link("laulu.mus", "linkki.mus");
    if (geteuid() == 0) {
      ASSERT_EQ(chown("laulu.mus", kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod("laulu.mus", 0200), 0);
    EXPECT_EQ(ErrorAsUnprivileged([meddle] {
                g_meddle = meddle;
                Save("laulu.mus", "T125 C4   D4   E4   F4   G4   A4   ");
              }),
              75);
    chmod("laulu.mus", 0600);
    EXPECT_EQ(ReadBytes("laulu.mus"), old_song);
    EXPECT_EQ(ReadBytes("linkki.mus"), old_song);
  }
}

}  // namespace
