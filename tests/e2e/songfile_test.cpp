// Saving and opening songs with the real program on a terminal.

#include <filesystem>
#include <string>

#include "../unit/songfile_test_files.h"
#include "program_steps.h"
#include "terminal_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kSaved =
    "paina mit\x84 tahansa n\x84pp\x84int\x84 jatkaaksesi s\x84velt\x84mist\x84";
const std::string kOpened = "Paina mit\x84 tahansa n\x84pp\x84int\x84";

void ChooseKind(TerminalSession& session, const std::string& key) {
  ASSERT_TRUE(session.WaitForRow(4, "3) .txt"));
  session.SendKeys(key);
}

TEST(SongFiles, SaveThenOpenInEachKind) {
  struct Case {
    const char* key;
    const char* kind;
    std::string file;
  };
  const Case cases[] = {
      {"1", ".mus", "T125 >    <    \r\n"},
      {"2", ".bas", "PLAY \"T125 >    <    \"\r\n"},
      {"3", ".txt", "T125 >    <    \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TerminalSession session;
    ASSERT_TRUE(StartEditor(session));
    // Octave steps: cells that end in blanks, and nothing sounds.
    session.SendKeys("+-");
    ASSERT_TRUE(session.WaitForRow(1, "T125 >    <"));

    session.SendKeys("2");
    ASSERT_TRUE(session.WaitForRow(1, "Anna tiedoston nimi:"));
    session.SendKeys("laulu\r");
    ChooseKind(session, c.key);
    ASSERT_TRUE(session.WaitForRow(6, "Kappale tallennettu tiedostoon laulu"s + c.kind));
    EXPECT_TRUE(session.WaitForRow(7, kSaved));
    EXPECT_EQ(ReadBytes(session.WorkingDirectory() / ("laulu"s + c.kind)), c.file);
    // The key that leaves the confirmation is the editor's next command: an octave up.
    session.SendKeys("+");
    ASSERT_TRUE(session.WaitForRow(1, "T125 >    <    >"));

    session.SendKeys("3");
    ASSERT_TRUE(session.WaitForRow(12, "Anna tiedoston nimi:"));
    EXPECT_EQ(session.TrimmedRow(1), "T125 >    <    >");
    session.SendKeys("laulu\r");
    ChooseKind(session, c.key);
    ASSERT_TRUE(session.WaitForRow(6, "Tiedosto laulu"s + c.kind + " avattu"));
    EXPECT_TRUE(session.WaitForRow(7, kOpened));
    session.SendKeys("-");
    ASSERT_TRUE(session.WaitForRow(1, "T125 >    <    <"));
    ASSERT_TRUE(session.WaitForText(10, "596 nuottia"));

    session.SendKeys("4");
    EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
    EXPECT_EQ(fs::directory_iterator(session.WorkingDirectory())->path().filename(),
              "laulu"s + c.kind);
  }
}

TEST(SongFiles, MissingFileAsksForAnotherName) {
  TerminalSession session;
  WriteBytes(session.WorkingDirectory() / "oikea.bas", "PLAY \"T200 A4   \"\r\nPLAY \"\"\r\n");
  ASSERT_TRUE(StartEditor(session));
  session.SendKeys("3");
  session.SendKeys("eiole\r");
  ChooseKind(session, "2");
  const std::string prompt = "Tiedoston nimi ei kelpaa, anna uusi nimi:";
  // Each prompt comes alone on a cleared screen.
  const auto prompt_alone = [&] {
    return session.TrimmedRow(1) == prompt && session.TrimmedRow(2).empty() &&
           session.TrimmedRow(4).empty();
  };
  ASSERT_TRUE(session.WaitUntil(prompt_alone, "the prompt alone"));
  session.SendKeys("vielaei");
  ASSERT_TRUE(session.WaitForRow(1, prompt + " vielaei"));
  session.SendKeys("\r");
  ASSERT_TRUE(session.WaitUntil(prompt_alone, "the prompt again, alone"));
  session.SendKeys("oikea\r");
  ASSERT_TRUE(session.WaitForRow(3, "Tiedosto oikea.bas avattu"));
  EXPECT_TRUE(session.WaitForRow(4, kOpened));
  session.SendKeys("+");
  ASSERT_TRUE(session.WaitForRow(1, "T200 A4   >"));
  session.SendKeys("4");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
}

TEST(SongFiles, EmptyNewNameEndsTheProgram) {
  TerminalSession session;
  ASSERT_TRUE(StartEditor(session));
  session.SendKeys("3");
  session.SendKeys("eiole\r");
  ChooseKind(session, "1");
  ASSERT_TRUE(session.WaitForRow(1, "Tiedoston nimi ei kelpaa, anna uusi nimi:"));
  session.SendKeys("\r");
  ASSERT_TRUE(session.WaitForRow(2, "VIRHE numero 64! Ohjelma lopetetaan"));
  session.SendKeys("x");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
}

// Saves the song in the editor as `name` in the ".mus" kind.
void SaveAs(TerminalSession& session, const std::string& name) {
  session.SendKeys("2");
  ASSERT_TRUE(session.WaitForRow(1, "Anna tiedoston nimi:"));
  session.SendKeys(name + "\r");
  ChooseKind(session, "1");
}

// Opens `name` in the ".txt" kind from the editor's first screen; the next key is the editor's.
void OpenText(TerminalSession& session, const std::string& name) {
  session.SendKeys("3");
  ASSERT_TRUE(session.WaitForText(12, "Anna tiedoston nimi:"));
  session.SendKeys(name + "\r");
  ChooseKind(session, "3");
  ASSERT_TRUE(session.WaitForRow(6, "Tiedosto " + name + ".txt avattu"));
}

// A song of `cells` notes in the single-line layout.
std::string LongSong(int cells) {
  std::string song = "T125 ";
  for (int i = 1; i < cells; ++i) song += "C4   ";
  return song + "\r\n";
}

// A disk with no room for a second file: the song still goes where the old one was.
TEST(SongFiles, FullDiskSavesOverASongWhereItFits) {
  ScratchDirectory directory;
  fs::create_directory("pieni");
  SmallFileSystem small("pieni", 64 * 1024);
  if (!small.Mounted()) GTEST_SKIP() << "no permission to mount a small file system";
  WriteBytes("pieni/laulu.mus", LongSong(40));
  FillUp("pieni/taysi");
  TerminalSession session;
  ASSERT_TRUE(StartEditor(session));
  session.SendKeys("+");
  ASSERT_TRUE(session.WaitForRow(1, "T125 >"));
  SaveAs(session, directory.Path() + "/pieni/laulu");
  ASSERT_TRUE(session.WaitForText(6, "Kappale tallennettu tiedostoon"));
  session.SendKeys("4");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_EQ(ReadBytes("pieni/laulu.mus"), "T125 >    \r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator("pieni"), fs::directory_iterator()), 2);
}

// A disk too full for the new song either way: 61, and the old file as it was. On this small
// file system the space comes in pages, so only an old file without one, an empty one, has
// less room than any song needs.
TEST(SongFiles, FullDiskEndsTheProgramAndKeepsTheOldFile) {
  ScratchDirectory directory;
  fs::create_directory("pieni");
  SmallFileSystem small("pieni", 64 * 1024);
  if (!small.Mounted()) GTEST_SKIP() << "no permission to mount a small file system";
  WriteBytes("pieni/laulu.mus", "");
  FillUp("pieni/taysi");
  TerminalSession session;
  ASSERT_TRUE(StartEditor(session));
  session.SendKeys("+");
  ASSERT_TRUE(session.WaitForRow(1, "T125 >"));
  SaveAs(session, directory.Path() + "/pieni/laulu");
  ASSERT_TRUE(session.WaitForRow(5, "VIRHE numero 61! Ohjelma lopetetaan"));
  session.SendKeys("x");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_EQ(ReadBytes("pieni/laulu.mus"), "");
  EXPECT_EQ(std::distance(fs::directory_iterator("pieni"), fs::directory_iterator()), 2);
}

// A file-size limit under the program is a full disk to a save, not a signal that ends it.
TEST(SongFiles, FileSizeLimitIsADiskFull) {
  SessionOptions options;
  options.program = "/bin/sh";
  // 1024 bytes in the blocks of 512 a POSIX shell counts in; a song of 500 cells is 2502.
  options.arguments = {"-c", "ulimit -f 2 && exec \"$0\"", LURUTIN_BINARY};
  TerminalSession session(options);
  const std::string old_song = "T125 A4   \r\n";
  WriteBytes(session.WorkingDirectory() / "laulu.mus", old_song);
  WriteBytes(session.WorkingDirectory() / "pitka.txt", LongSong(500));
  ASSERT_TRUE(StartEditor(session));
  OpenText(session, "pitka");
  SaveAs(session, "laulu");
  ASSERT_TRUE(session.WaitForRow(5, "VIRHE numero 61! Ohjelma lopetetaan"));
  session.SendKeys("x");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(session.TerminalRestored());
  EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "laulu.mus"), old_song);
  EXPECT_EQ(
      std::distance(fs::directory_iterator(session.WorkingDirectory()), fs::directory_iterator()),
      2);
}

// Names with the letters of the program's own character set name the files other programs
// show with those letters.
TEST(SongFiles, LettersInNamesAreTheHostsLetters) {
  TerminalSession session;
  WriteBytes(session.WorkingDirectory() / "\u00e4\u00e4net.txt", "T180 E4   \r\n");
  ASSERT_TRUE(StartEditor(session));
  session.SendKeys("3");
  ASSERT_TRUE(session.WaitForText(12, "Anna tiedoston nimi:"));
  session.Type("\x84\x84net");
  session.SendKeys("\r");
  ChooseKind(session, "3");
  ASSERT_TRUE(session.WaitForRow(6, "Tiedosto \x84\x84net.txt avattu"));
  session.SendKeys("+");
  ASSERT_TRUE(session.WaitForRow(1, "T180 E4   >"));
  session.SendKeys("2");
  ASSERT_TRUE(session.WaitForRow(1, "Anna tiedoston nimi:"));
  session.Type("k\x84si");
  session.SendKeys("\r");
  ChooseKind(session, "1");
  ASSERT_TRUE(session.WaitForRow(6, "Kappale tallennettu tiedostoon k\x84si.mus"));
  session.SendKeys("4");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_EQ(ReadBytes(session.WorkingDirectory() / "k\u00e4si.mus"), "T180 E4   >    \r\n");
}

}  // namespace
