/*
 * Drives TextFileWriter and TextFileReader against real files in a ScratchDirectory, checking the
 * bytes on disk, the mode bits, the entries left behind and the error number raised. The directory
 * object comes first in each test, because it makes the scratch directory current and the relative
 * names resolve there. Refusals are expected from the constructors alone, before a line is written
 * or a field read. Cases that change the user or the process limits run in a child, so the test
 * process keeps its own.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "songfile/text_file.h"
#include "songfile_test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Close is what puts the song in place: a writer destroyed before it leaves the old file standing.
// WriteLine adds the CR LF, so "T125 " becomes 7 bytes.
void Save(const std::string& name, const std::string& text) {
  TextFileWriter file(name);
  file.WriteLine(text);
  file.Close();
}

std::string ReadOneField(const std::string& name) {
  TextFileReader file(name);
  return file.ReadField();
}

// The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits. stat
// follows links, so a link gives its target's mode.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(TextFileWriter, WritesLinesUnchanged) {
  ScratchDirectory directory;
  {
    TextFileWriter file("laulu.mus");
    file.WriteLine("T125 C4   ");
    file.WriteLine("");
    // The s suffix keeps all 8 bytes; as a plain C string this would end at the leading NUL. The
    // embedded CR LF, comma and quote must come out neither translated nor quoted.
    file.WriteLine("\0\r\n\x1a\x84\xff,\""s);
    file.Close();
  }
  EXPECT_EQ(ReadBytes("laulu.mus"), "T125 C4   \r\n\r\n\0\r\n\x1a\x84\xff,\"\r\n"s);
  EXPECT_EQ(directory.EntryCount(), 1);
}

TEST(TextFileWriter, ReplacesTheOldFileWhole) {
  ScratchDirectory directory;
  // Far longer than the 7 bytes that replace it, so any tail of the old file left behind would
  // show.
  WriteBytes("laulu.mus", std::string(100000, 'x'));
  chmod("laulu.mus", 0640);
  Save("laulu.mus", "T125 ");
  EXPECT_EQ(ReadBytes("laulu.mus"), "T125 \r\n");
  EXPECT_EQ(ModeOf("laulu.mus"), 0640u);
  EXPECT_EQ(directory.EntryCount(), 1);
}

TEST(TextFileWriter, NewFileFollowsTheUmask) {
  ScratchDirectory directory;
  // The umask belongs to the whole process, so it is put back before anything is asserted. With
  // 027 a new file gets 0666 & ~027 = 0640.
  const mode_t previous = umask(027);
  Save("laulu.mus", "T125 ");
  umask(previous);
  EXPECT_EQ(ModeOf("laulu.mus"), 0640u);
}

TEST(TextFileWriter, WritesThroughALink) {
  ScratchDirectory directory;
  fs::create_directory("kansio");
  WriteBytes("kansio/oikea.mus", "old");
  fs::create_symlink("kansio/oikea.mus", "linkki.mus");
  // The target must be the file replaced; a rename over the link's own name would turn linkki.mus
  // into a regular file.
  Save("linkki.mus", "T125 ");
  EXPECT_TRUE(fs::is_symlink("linkki.mus"));
  EXPECT_EQ(ReadBytes("kansio/oikea.mus"), "T125 \r\n");
}

// An unfinished save (an error while the song was written) leaves the old file as it was.
TEST(TextFileWriter, UnclosedFileLeavesTheOldOne) {
  ScratchDirectory directory;
  WriteBytes("laulu.bas", "old song");
  {
    TextFileWriter file("laulu.bas");
    // 620000 bytes with their line ends, and no Close before the writer goes out of scope.
    for (int i = 0; i < 10000; ++i) file.WriteLine(std::string(60, 'C'));
  }
  EXPECT_EQ(ReadBytes("laulu.bas"), "old song");
  EXPECT_EQ(directory.EntryCount(), 1);
}

TEST(TextFileWriter, RefusedTargets) {
  ScratchDirectory directory;
  fs::create_directory("kansio.mus");
  WriteBytes("tavallin", "");
  fs::create_symlink("/dev/full", "taysi.mus");
  fs::create_symlink("/dev/null", "tyhja.mus");
  // The target's directory is missing too, yet the link gives 53, while the same path typed
  // directly gives 76.
  fs::create_symlink("eiole/x.mus", "irti.mus");
  mkfifo("putki.mus", 0666);
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {
      {"kansio.mus", 75},                         // a directory
      {"taysi.mus", 75},                          // a device
      {"tyhja.mus", 75},      {"putki.mus", 75},  // a FIFO: refused before anything could block
      {"eiole/x.mus", 76},                        // a missing directory
      {"eiole/ei/x.mus", 76}, {"tavallin/x.mus", 76},  // a file where a directory should be
      {"irti.mus", 53},                                // a link to nothing reads as not found
      {"bad;name.mus", 64},   {"C:laulu.mus", 68},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { TextFileWriter file(c.name); }), c.error) << c.name;
  }
  // The six entries made above and no more: a refused open creates nothing, not even the target of
  // a dangling link.
  EXPECT_EQ(directory.EntryCount(), 6);
}

TEST(TextFileWriter, PermissionRefused) {
  ScratchDirectory directory;
  // mkdtemp makes the directory 0700. Opened to everyone, it would allow a rename, so the first
  // refusal has to come from the file's own 0444 mode.
  chmod(directory.Path().c_str(), 0777);
  WriteBytes("lukuvain.mus", "old");
  chmod("lukuvain.mus", 0444);
  fs::create_directory("suljettu");
  chmod("suljettu", 0555);
  EXPECT_EQ(ErrorAsUnprivileged([] { TextFileWriter file("lukuvain.mus"); }), 75);
  EXPECT_EQ(ErrorAsUnprivileged([] { TextFileWriter file("suljettu/uusi.mus"); }), 75);
  EXPECT_EQ(ReadBytes("lukuvain.mus"), "old");
  EXPECT_TRUE(fs::is_empty("suljettu"));
}

TEST(TextFileWriter, FullDiskKeepsTheOldFile) {
  ScratchDirectory directory;
  fs::create_directory("pieni");
  // Declared after the scratch directory, so it is unmounted before that directory is removed.
  SmallFileSystem small("pieni", 64 * 1024);
  if (!small.Mounted()) GTEST_SKIP() << "no permission to mount a small file system";
  const std::string old_song = "T125 C4   D4   \r\n";
  WriteBytes("pieni/laulu.mus", old_song);
  EXPECT_EQ(ErrorOf([] {
              TextFileWriter file("pieni/laulu.mus");
              // Each line takes 32002 bytes, so the third already passes the 65536 available. The
              // error may come from WriteLine or Close; ErrorOf covers both.
              for (int i = 0; i < 100; ++i) file.WriteLine(std::string(32000, 'C'));
              file.Close();
            }),
            61);
  EXPECT_EQ(ReadBytes("pieni/laulu.mus"), old_song);
  EXPECT_EQ(fs::directory_iterator("pieni")->path().filename(), "laulu.mus");
  EXPECT_EQ(std::distance(fs::directory_iterator("pieni"), fs::directory_iterator()), 1);
  // Room for the song once the space is there again.
  Save("pieni/laulu.mus", "T125 ");
  EXPECT_EQ(ReadBytes("pieni/laulu.mus"), "T125 \r\n");
}

TEST(TextFileWriter, WriteProtectedMedium) {
  ScratchDirectory directory;
  fs::create_directory("suojattu");
  SmallFileSystem protected_medium("suojattu", 64 * 1024, true);
  if (!protected_medium.Mounted()) GTEST_SKIP() << "no permission to mount a file system";
  EXPECT_EQ(ErrorOf([] { TextFileWriter file("suojattu/laulu.mus"); }), 70);
}

TEST(TextFileWriter, TooManyFiles) {
  ScratchDirectory directory;
  EXPECT_EQ(ErrorInChild([] {
              const rlimit none{0, 0};
              // A lowered hard limit cannot be raised again without privilege, hence the child.
              // Descriptors already open stay usable; only new ones are refused.
              setrlimit(RLIMIT_NOFILE, &none);
              TextFileWriter file("laulu.mus");
            }),
            67);
  EXPECT_EQ(directory.EntryCount(), 0);
}

TEST(TextFileReader, RefusedOpens) {
  ScratchDirectory directory;
  fs::create_directory("kansio.mus");
  WriteBytes("tavallin", "");
  fs::create_symlink("/dev/zero", "nollat.mus");
  fs::create_symlink("/dev/full", "taysi.mus");
  fs::create_symlink("eiole.mus", "irti.mus");
  mkfifo("putki.mus", 0666);
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {
      {"eiole.mus", 53},
      {"irti.mus", 53},
      {"Eiole.MUS", 53},
      {"eiole/x.mus", 76},
      {"tavallin/x.mus", 76},
      {"kansio.mus", 75},
      {"nollat.mus", 75},  // a device that never ends
                           // is never read
      {"taysi.mus", 75},
      {"putki.mus", 75},  // nobody writes to the FIFO: the open must not
                          // wait
      {"a\tb.mus", 64},
      {"d:laulu.mus", 68},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { TextFileReader file(c.name); }), c.error) << c.name;
  }
}

TEST(TextFileReader, PermissionRefused) {
  ScratchDirectory directory;
  chmod(directory.Path().c_str(), 0777);
  WriteBytes("salainen.mus", "T125 \r\n");
  chmod("salainen.mus", 0200);
  EXPECT_EQ(ErrorAsUnprivileged([] { TextFileReader file("salainen.mus"); }), 75);
}

TEST(TextFileReader, NamesAreTakenAsTyped) {
  ScratchDirectory directory;
  WriteBytes("Laulu.mus", "iso\r\n");
  WriteBytes("laulu.mus", "pieni\r\n");
  fs::create_directory("kansio");
  WriteBytes("kansio/laulu.mus", "kansiossa\r\n");
  EXPECT_EQ(ReadOneField("Laulu.mus"), "iso");
  EXPECT_EQ(ReadOneField("laulu.mus"), "pieni");
  EXPECT_EQ(ReadOneField("kansio\\laulu.mus"), "kansiossa");
  // Each part of the absolute path must fit the name rules too, which the 8-character scratch
  // directory name does.
  EXPECT_EQ(ReadOneField(directory.Path() + "/kansio/../laulu.mus"), "pieni");
}

// A file of 100 MB is read through without holding it: the bytes 0 of a sparse file are
// dropped from the one field it makes.
TEST(TextFileReader, HugeFileInBoundedMemory) {
  ScratchDirectory directory;
  constexpr std::size_t kBytes = 100u << 20;
  WriteBytes("suuri.mus", "C4");
  // Growing the file leaves a hole that reads as zeros, so "C4" is followed by 104857598 zero
  // bytes without filling the disk.
  fs::resize_file("suuri.mus", kBytes);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(ReadOneField("suuri.mus"), "C4");
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // ru_maxrss is the peak so far, so the difference is what this read added: under 10 MB for a 100
  // MB file.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 10 * 1024) << "kilobytes more at the peak";
}

}  // namespace
