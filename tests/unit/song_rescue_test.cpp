// The rescue of an unsaved song: the names it may take, the file it writes and where, and when
// the song needs keeping at all.

#include "songfile/song_rescue.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "editor/editor.h"
#include "program_fixture.h"
#include "sanitized.h"
#include "song/song_string.h"
#include "songfile/file_name_rules.h"
#include "songfile/rescue_copy.h"
#include "songfile/song_layouts.h"
#include "songfile/text_file.h"
#include "songfile_test_files.h"

// The rescue's flush passes through here, so a test can fail it as a faulty disk would.
std::atomic<bool> g_fail_flush{false};

extern "C" int fsync(int fd) {
  if (g_fail_flush) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

namespace fs = std::filesystem;

// What Report writes, read back through a pipe.
struct ReportPipe {
  ReportPipe() {
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
  }
  ~ReportPipe() {
    close(fds[0]);
    close(fds[1]);
  }
  std::string Said() {
    close(fds[1]);
    fds[1] = -1;
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }
  int fds[2];
};

TEST(RescueFileName, PelastusThenNumberedNamesAllOpenable) {
  EXPECT_EQ(RescueFileName(0), "pelastus.mus");
  EXPECT_EQ(RescueFileName(1), "pelast01.mus");
  EXPECT_EQ(RescueFileName(42), "pelast42.mus");
  EXPECT_EQ(RescueFileName(99), "pelast99.mus");
  std::vector<std::string> names;
  for (int attempt = 0; attempt < kRescueNameCount; ++attempt) {
    const std::string name = RescueFileName(attempt);
    // Typed without its extension in the open dialogue, the name passes the file-name rules.
    EXPECT_EQ(ErrorOf([&] { CheckFileName(name); }), 0) << name;
    EXPECT_TRUE(name.ends_with(".mus")) << name;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST(SongRescue, WritesTheKeptBytesOnceToTheFirstFreeName) {
  ScratchDirectory directory;
  WriteBytes("pelastus.mus", "vanha\r\n");
  ReportPipe report;
  SongRescue rescue({"."}, report.fds[1]);
  rescue.Keep("T125 C4   \r\n");
  rescue.Keep("T125 C4   D4   \r\n");  // the latest copy counts
  ASSERT_TRUE(SongRescue::Write());
  EXPECT_EQ(ReadBytes("pelastus.mus"), "vanha\r\n");
  EXPECT_EQ(ReadBytes("pelast01.mus"), "T125 C4   D4   \r\n");
  EXPECT_TRUE(SongRescue::Write());  // already done: no second file
  EXPECT_EQ(directory.EntryCount(), 2);
  SongRescue::Report(report.fds[1]);
  SongRescue::Report(report.fds[1]);  // once only
  EXPECT_EQ(report.Said(), "lurutin: the song had not been saved; it is kept in pelast01.mus\n");
}

TEST(SongRescue, GoesToTheNextDirectoryWhenOneTakesNoFile) {
  ScratchDirectory directory;
  fs::create_directory("full");
  for (int attempt = 0; attempt < kRescueNameCount; ++attempt) {
    WriteBytes(fs::path("full") / RescueFileName(attempt), "");
  }
  fs::create_directory("home");
  const std::string home = directory.Path() + "/home";
  ReportPipe report;
  // A directory that is not there, one whose every name is taken, then one with room.
  SongRescue rescue({"missing", "full", home}, report.fds[1]);
  rescue.Keep("T125 E4   \r\n");
  ASSERT_TRUE(SongRescue::Write());
  EXPECT_EQ(ReadBytes(home + "/pelastus.mus"), "T125 E4   \r\n");
  EXPECT_EQ(ReadBytes("full/pelastus.mus"), "");
  SongRescue::Report(report.fds[1]);
  EXPECT_EQ(report.Said(),
            "lurutin: the song had not been saved; it is kept in " + home + "/pelastus.mus\n");
}

TEST(SongRescue, SaysSoWhenNoDirectoryTakesTheFile) {
  ScratchDirectory directory;
  ReportPipe report;
  SongRescue rescue({"missing"}, report.fds[1]);
  rescue.Keep("T125 E4   \r\n");
  EXPECT_FALSE(SongRescue::Write());
  SongRescue::Report(report.fds[1]);
  EXPECT_EQ(report.Said(),
            "lurutin: the song had not been saved, and no file could be made to keep it\n");
}

// A flush that fails may still leave the song on the disk once the cache is written; without the
// file it surely would not be: kept, and said so.
TEST(SongRescue, KeptWhenTheFlushFails) {
  ScratchDirectory directory;
  ReportPipe report;
  SongRescue rescue({"."}, report.fds[1]);
  rescue.Keep("T125 C4   \r\n");
  g_fail_flush = true;
  const bool written = SongRescue::Write();
  g_fail_flush = false;
  EXPECT_TRUE(written);
  EXPECT_EQ(ReadBytes("pelastus.mus"), "T125 C4   \r\n");
  SongRescue::Report(report.fds[1]);
  EXPECT_EQ(
      report.Said(),
      "lurutin: the song had not been saved; it is kept in pelastus.mus, but the disk may not "
      "have it\n");
}

// Every descriptor the process may open, taken for the life of the object (the limit lowered
// for the while, so that taking them is quick).
class AllDescriptorsTaken {
 public:
  AllDescriptorsTaken() {
    getrlimit(RLIMIT_NOFILE, &old_limit_);
    rlimit low = old_limit_;
    low.rlim_cur = std::min<rlim_t>(old_limit_.rlim_cur, 256);
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = dup(STDIN_FILENO)) >= 0;) taken_.push_back(fd);
  }
  ~AllDescriptorsTaken() {
    for (const int fd : taken_) close(fd);
    setrlimit(RLIMIT_NOFILE, &old_limit_);
  }
  AllDescriptorsTaken(const AllDescriptorsTaken&) = delete;
  AllDescriptorsTaken& operator=(const AllDescriptorsTaken&) = delete;

 private:
  rlimit old_limit_{};
  std::vector<int> taken_;
};

// The descriptor the rescue holds from the start is its file's once every other one is taken.
TEST(SongRescue, DescriptorHeldFromTheStartOutlastsEveryLimit) {
  ScratchDirectory directory;
  ReportPipe report;
  SongRescue rescue({"."}, report.fds[1]);
  rescue.Keep("T125 C4   \r\n");
  bool written = false;
  {
    const AllDescriptorsTaken taken;
    written = SongRescue::Write();
  }
  EXPECT_TRUE(written);
  EXPECT_EQ(ReadBytes("pelastus.mus"), "T125 C4   \r\n");
}

// With no descriptor to hold at the start the rescue says so at once, before there is a song to
// lose, and leaves nothing behind: a rescue can start again.
TEST(SongRescue, NoDescriptorToHoldRefusesTheStart) {
  if (kSanitizedProgram) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  ScratchDirectory directory;
  ReportPipe report;
  int error = 0;
  {
    const AllDescriptorsTaken taken;
    try {
      SongRescue rescue({"."}, report.fds[1]);
    } catch (const std::system_error& failure) {
      error = failure.code().value();
    }
  }
  EXPECT_EQ(error, EMFILE);
  EXPECT_NO_THROW(SongRescue({"."}, report.fds[1]));
}

TEST(SongRescue, NothingKeptNothingWrittenNothingSaid) {
  ScratchDirectory directory;
  ReportPipe report;
  SongRescue rescue({"."}, report.fds[1]);
  rescue.Keep("T125 C4   \r\n");
  rescue.Forget();
  EXPECT_FALSE(SongRescue::Write());
  SongRescue::Report(report.fds[1]);
  EXPECT_EQ(directory.EntryCount(), 0);
  EXPECT_EQ(report.Said(), "");
}

TEST(RescueCopy, KeepsASongThatDiffersFromItsFileUnlessItIsANewSong) {
  struct Case {
    const char* song;
    const char* on_file;
    bool keep;
  };
  const Case cases[] = {
      {"T125 C4   ", "", true},             // never saved
      {"T125 C4   ", "T125 C4   ", false},  // saved or opened as it is
      {"T125 C4   D4   ", "T125 C4   ", true},
      {"T125 ", "", false},  // a new song: the header cell alone
      {"T125 ", "T125 C4   ", false},
      {"", "", false},  // an empty file opened
      // One cell, changed: a note added to an empty file, a new song's tempo, a tempo cut back.
      {"C4   ", "", true},
      {"T200 ", "", true},
      {"T200 ", "T200 C4   ", true},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    f.program.SongString = c.song;
    f.program.SongOnFile = c.on_file;
    EXPECT_EQ(SongNeedsKeeping(f.program), c.keep) << c.song << " / " << c.on_file;
  }
}

TEST(RescueCopy, TheBytesAreThoseOfAMusSave) {
  ScratchDirectory directory;
  ProgramFixture f;
  f.program.SongString = NewSongHeader(5);
  for (const char* cell : {"C4   ", "O3   ", ">    ", "E8.. ", "P16  "}) {
    AppendCell(f.program.SongString, cell);
  }
  TextFileWriter file("laulu.mus");
  WriteSong(file, f.program.SongString, ".mus", 5);
  file.Close();
  EXPECT_EQ(MusFileBytes(f.program), ReadBytes("laulu.mus"));
}

TEST(RescueCopy, TheEditorKeepsTheCopyUpToDate) {
  ScratchDirectory directory;
  ReportPipe report;
  SongRescue rescue({"."}, report.fds[1]);
  ProgramFixture f("cd<Backspace>e");
  f.program.rescue = &rescue;
  EXPECT_EQ(f.Run(Editor), kScriptEnded);
  ASSERT_TRUE(SongRescue::Write());
  EXPECT_EQ(ReadBytes("pelastus.mus"), "T125 C4   E4   \r\n");
}

}  // namespace
