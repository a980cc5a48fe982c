// Where an export goes: whatever the output's name holds keeps what it was (the song, a link, a
// FIFO, a device, another file's mode and links), and a signal leaves no half file behind.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../unit/songfile_test_files.h"
#include "export_readers.h"
#include "other_user_copy.h"
#include "plain_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kSong = "T125 C4   D8.  P8   >    E16..ML   F2   G    <    MS   A    \r\n";

struct ExportTargets : testing::Test {
  ExportTargets() {
    std::string pattern = (fs::temp_directory_path() / "lurutin-targets-XXXXXX").string();
    directory = mkdtemp(pattern.data());
    WriteBytes(directory / "laulu.mus", kSong);
  }
  ~ExportTargets() override {
    fs::permissions(directory / "kansio", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(directory);
  }

  PlainRun Run(const std::vector<std::string>& arguments) {
    return RunPlain(arguments, {directory, {}});
  }
  // What an export to a new ordinary file writes.
  std::string Reference(const std::string& option, const std::string& song = "laulu.mus") {
    const PlainRun run = Run({option, "viite", song});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string bytes = ReadBytes(directory / "viite");
    fs::remove(directory / "viite");
    return bytes;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path directory;
  std::error_code ignored;
};

// By any name, the song is never written over; nothing else is made either.
TEST_F(ExportTargets, OutputThatIsTheSongIsRefused) {
  fs::create_symlink("laulu.mus", directory / "linkki.mus");
  fs::create_hard_link(directory / "laulu.mus", directory / "toinen.mus");
  for (const char* option : {"--wav", "--midi"}) {
    for (const char* output : {"laulu.mus", "./laulu.mus", "linkki.mus", "toinen.mus"}) {
      SCOPED_TRACE(std::string(option) + " " + output);
      const PlainRun run = Run({option, output, "laulu.mus"});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err,
                "lurutin: " + std::string(output) + ": is the song itself; nothing was written\n");
      EXPECT_EQ(ReadBytes(directory / "laulu.mus"), kSong);
      EXPECT_EQ(Names(), (std::vector<std::string>{"laulu.mus", "linkki.mus", "toinen.mus"}));
      EXPECT_TRUE(fs::is_symlink(directory / "linkki.mus"));
    }
  }
}

// Standard output and a FIFO get the bytes a file gets, the WAV header first with its sizes in.
TEST_F(ExportTargets, StreamsGetTheBytesOfAFile) {
  WriteBytes(directory / "tyhja.mus", "\r\n");
  struct Case {
    std::vector<std::string> options;
    const char* song;
  };
  const Case cases[] = {
      {{"--wav"}, "laulu.mus"},
      {{"--reverse", "--wav"}, "laulu.mus"},
      {{"--wav"}, "tyhja.mus"},
      {{"--midi"}, "laulu.mus"},
  };
  ASSERT_EQ(mkfifo((directory / "putki").c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back() + std::string(" ") + c.song);
    std::vector<std::string> arguments = c.options;
    const std::string option = arguments.back();
    arguments.pop_back();
    std::vector<std::string> to_file = arguments;
    to_file.insert(to_file.end(), {option, "viite", c.song});
    ASSERT_EQ(Run(to_file).status, 0);
    const std::string expected = ReadBytes(directory / "viite");
    fs::remove(directory / "viite");
    if (option == "--wav") {
      std::string problem;
      WriteBytes(directory / "tarkistus.wav", expected);
      EXPECT_TRUE(ReadWav(directory / "tarkistus.wav", problem)) << problem;
      fs::remove(directory / "tarkistus.wav");
    }

    std::vector<std::string> to_stdout = arguments;
    to_stdout.insert(to_stdout.end(), {option, "-", c.song});
    const PlainRun piped = Run(to_stdout);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(piped.out == expected) << "standard output: " << piped.out.size() << " bytes";

    std::string read_back;
    std::thread reader([&] { read_back = ReadBytes(directory / "putki"); });
    std::vector<std::string> to_fifo = arguments;
    to_fifo.insert(to_fifo.end(), {option, "putki", c.song});
    const PlainRun fifo = Run(to_fifo);
    reader.join();
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_TRUE(read_back == expected) << "FIFO: " << read_back.size() << " bytes";
    EXPECT_TRUE(fs::is_fifo(directory / "putki"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"laulu.mus", "putki", "tyhja.mus"}));
  }
}

// A device node of the test's own (the null device's numbers) is written into, not replaced.
TEST_F(ExportTargets, DeviceNodeIsWrittenIntoAndStaysADevice) {
  const fs::path node = directory / "laite";
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no permission to make a device node";
  }
  const int probe = open(node.c_str(), O_WRONLY);
  if (probe < 0) GTEST_SKIP() << "device nodes cannot be opened here";
  close(probe);
  for (const char* option : {"--wav", "--midi"}) {
    SCOPED_TRACE(option);
    const PlainRun run = Run({option, "laite", "laulu.mus"});
    EXPECT_EQ(run.status, 0) << run.err;
    const struct stat after = StatOf(node.string());
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, makedev(1, 3));
    EXPECT_EQ(Names(), (std::vector<std::string>{"laite", "laulu.mus"}));
  }
}

// An existing output keeps what it was: a link stays a link to the same file, a file its mode,
// a hard-linked file its inode and every name.
TEST_F(ExportTargets, ExistingOutputKeepsLinksAndMode) {
  struct Case {
    const char* what;
    const char* output;
    const char* file;  // the file that gets the content
    mode_t mode;
    bool hard_link;
  };
  const Case cases[] = {
      {"a link to a private file", "linkki.wav", "yksityinen.wav", 0600, false},
      {"a file shared with the group", "jaettu.wav", "jaettu.wav", 0640, false},
      {"a file of two names", "kaksi.wav", "kaksi.wav", 0644, true},
  };
  const std::string expected = Reference("--wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(directory / c.file, "old");
    ASSERT_EQ(chmod((directory / c.file).c_str(), c.mode), 0);
    if (std::string(c.output) != c.file) fs::create_symlink(c.file, directory / c.output);
    if (c.hard_link) fs::create_hard_link(directory / c.file, directory / "toinen.wav");
    const ino_t inode = StatOf((directory / c.file).string()).st_ino;

    const PlainRun run = Run({"--wav", c.output, "laulu.mus"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadBytes(directory / c.file) == expected);
    EXPECT_EQ(StatOf((directory / c.file).string()).st_mode & 07777, c.mode);
    if (std::string(c.output) != c.file) {
      EXPECT_TRUE(fs::is_symlink(directory / c.output));
      EXPECT_EQ(fs::read_symlink(directory / c.output), c.file);
    }
    if (c.hard_link) {
      EXPECT_EQ(StatOf((directory / c.file).string()).st_ino, inode);
      EXPECT_TRUE(ReadBytes(directory / "toinen.wav") == expected);
      fs::remove(directory / "toinen.wav");
    }
    fs::remove(directory / c.output);
    fs::remove(directory / c.file);
    EXPECT_EQ(Names(), (std::vector<std::string>{"laulu.mus"}));
  }
}

// How Start runs the program besides its arguments.
struct StartAs {
  // Another user's copy of the program, run as that user; the test's own user when null.
  const OtherUserCopy* user = nullptr;
  int ignored_signal = 0;  // ignored from the start, as nohup leaves SIGHUP; 0: none
};

// Runs the program in the test's directory, standard output and error to nothing, with no core
// file left there. Gives the pid.
pid_t Start(const fs::path& directory, const std::vector<std::string>& arguments,
            const StartAs& as = {}) {
  std::vector<std::string> texts{as.user ? as.user->Path().string() : LURUTIN_BINARY};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    if (chdir(directory.c_str()) != 0) _exit(127);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (as.ignored_signal != 0) signal(as.ignored_signal, SIG_IGN);
    if (as.user && (setgroups(0, nullptr) != 0 || setgid(as.user->User()) != 0 ||
                    setuid(as.user->User()) != 0)) {
      _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int Status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file the user may write, in a directory the user may not: written in place.
TEST_F(ExportTargets, WritableFileInReadOnlyDirectoryIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  const OtherUserCopy program(kNobody);
  if (!program.Usable()) GTEST_SKIP() << program.Reason();
  const std::string expected = Reference("--wav");
  fs::create_directory(directory / "kansio");
  WriteBytes(directory / "kansio/laulu.wav", "old");
  ASSERT_EQ(chown((directory / "kansio/laulu.wav").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod((directory / "kansio/laulu.wav").c_str(), 0600), 0);
  ASSERT_EQ(chmod((directory / "kansio").c_str(), 0555), 0);
  ASSERT_EQ(chmod(directory.c_str(), 0755), 0);
  ASSERT_EQ(chmod((directory / "laulu.mus").c_str(), 0644), 0);
  EXPECT_EQ(Status(Start(directory, {"--wav", "kansio/laulu.wav", "laulu.mus"}, {&program})), 0);
  EXPECT_TRUE(ReadBytes(directory / "kansio/laulu.wav") == expected);
  EXPECT_EQ(StatOf((directory / "kansio/laulu.wav").string()).st_mode & 07777, 0600u);
}

// The inotify `events` of the files in `directory`, from the watch's start.
class DirectoryWatch {
 public:
  DirectoryWatch(const fs::path& directory, uint32_t events) : fd_(inotify_init1(IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(fd_, directory.c_str(), events), 0);
  }
  ~DirectoryWatch() { close(fd_); }
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // Blocks until an event names a file starting with `prefix`; false if the watch failed.
  bool WaitFor(const std::string& prefix) {
    alignas(inotify_event) char events[4096];
    while (true) {
      const ssize_t length = read(fd_, events, sizeof events);
      if (length <= 0) return false;
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0 && std::string(event->name).starts_with(prefix)) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int fd_;
};

// Every ending signal while the samples are written, faults sent by kill among them: the old
// output stays and the temporary file goes. The signal is sent when the temporary file appears;
// an export that is already done by then ends whole instead, and the case is tried again.
TEST_F(ExportTargets, EndingSignalLeavesTheOldOutputAndNoTemporaryFile) {
  std::string long_song = "T32  ";
  for (int i = 0; i < 100; ++i) long_song += "C1   ";
  WriteBytes(directory / "pitka.mus", long_song + "\r\n");
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal_number));
    bool ended_by_signal = false;
    for (int attempt = 0; attempt < 5 && !ended_by_signal; ++attempt) {
      WriteBytes(directory / "laulu.wav", "old");
      int status = 0;
      {
        DirectoryWatch watch(directory, IN_CREATE);
        const pid_t pid = Start(directory, {"--wav", "laulu.wav", "pitka.mus"});
        ASSERT_TRUE(watch.WaitFor(".lurutin"));
        kill(pid, signal_number);
        status = Status(pid);
      }
      ended_by_signal = status == 128 + signal_number;
      if (ended_by_signal) {
        EXPECT_EQ(ReadBytes(directory / "laulu.wav"), "old");
      } else {
        EXPECT_EQ(status, 0);
      }
      EXPECT_EQ(Names(), (std::vector<std::string>{"laulu.mus", "laulu.wav", "pitka.mus"}));
    }
    EXPECT_TRUE(ended_by_signal) << "every export was done before the signal came";
  }
}

// An output of two names is written in place; a signal sent while it is (a fault's among them)
// waits until the export is whole, so both names show the whole new export, never a mix.
TEST_F(ExportTargets, SignalDuringAnInPlaceExportLeavesItWhole) {
  std::string song = "T32  ";
  for (int i = 0; i < 20; ++i) song += "C1   ";
  WriteBytes(directory / "pitka.mus", song + "\r\n");
  const std::string expected = Reference("--wav", "pitka.mus");
  for (const int signal_number : {SIGTERM, SIGSEGV, SIGBUS}) {
    SCOPED_TRACE(strsignal(signal_number));
    WriteBytes(directory / "laulu.wav", std::string(1000, 'x'));
    fs::create_hard_link(directory / "laulu.wav", directory / "toinen.wav");
    int status = 0;
    {
      DirectoryWatch watch(directory, IN_MODIFY);
      const pid_t pid = Start(directory, {"--wav", "laulu.wav", "pitka.mus"});
      ASSERT_TRUE(watch.WaitFor("laulu.wav"));
      kill(pid, signal_number);
      status = Status(pid);
    }
    // Done before the signal came, or ended by it once whole.
    EXPECT_TRUE(status == 0 || status == 128 + signal_number) << status;
    EXPECT_TRUE(ReadBytes(directory / "laulu.wav") == expected) << "a mixed file";
    EXPECT_TRUE(ReadBytes(directory / "toinen.wav") == expected) << "a mixed second name";
    fs::remove(directory / "toinen.wav");
    fs::remove(directory / "laulu.wav");
  }
}

// Started with hang-ups ignored (nohup), the export lives through one and finishes.
TEST_F(ExportTargets, IgnoredHangUpStaysIgnored) {
  std::string long_song = "T32  ";
  for (int i = 0; i < 20; ++i) long_song += "C1   ";
  WriteBytes(directory / "pitka.mus", long_song + "\r\n");
  const std::string expected = Reference("--wav", "pitka.mus");
  int status = 0;
  {
    DirectoryWatch watch(directory, IN_CREATE);
    const pid_t pid = Start(directory, {"--wav", "laulu.wav", "pitka.mus"},
                            {.user = nullptr, .ignored_signal = SIGHUP});
    ASSERT_TRUE(watch.WaitFor(".lurutin"));
    kill(pid, SIGHUP);
    status = Status(pid);
  }
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(ReadBytes(directory / "laulu.wav") == expected);
  EXPECT_EQ(Names(), (std::vector<std::string>{"laulu.mus", "laulu.wav", "pitka.mus"}));
}

// Sound bytes would garble a terminal: refused before anything is written, as compressors do.
TEST_F(ExportTargets, StandardOutputThatIsATerminalIsRefused) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  // Held open, so the program's leaving is no hang-up that makes the terminal readable.
  const int held = open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  for (const char* option : {"--wav", "--midi"}) {
    SCOPED_TRACE(option);
    const PlainRun run = RunPlain({option, "-", "laulu.mus"}, {directory, {}}, terminal);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "lurutin: will not write sound to a terminal; send it to a file or a pipe\n");
    pollfd readable{master, POLLIN, 0};
    EXPECT_EQ(poll(&readable, 1, 0), 0) << "bytes reached the terminal";
  }
  close(held);
  close(master);
}

}  // namespace
