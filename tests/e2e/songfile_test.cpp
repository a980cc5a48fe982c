// Saving and opening songs with the real program on a terminal.

#include <filesystem>
#include <fstream>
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

// The old song survives a disk that fills up while the new one is written.
TEST(SongFiles, FullDiskEndsTheProgramAndKeepsTheOldFile) {
  ScratchDirectory directory;
  fs::create_directory("pieni");
  SmallFileSystem small("pieni", 64 * 1024);
  if (!small.Mounted()) GTEST_SKIP() << "no permission to mount a small file system";
  const std::string old_song = "T125 A4   \r\n";
  WriteBytes("pieni/laulu.mus", old_song);
  {
    std::ofstream filler("pieni/taysi", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  TerminalSession session;
  ASSERT_TRUE(StartEditor(session));
  session.SendKeys("+2");
  ASSERT_TRUE(session.WaitForRow(1, "Anna tiedoston nimi:"));
  session.SendKeys(directory.Path() + "/pieni/laulu\r");
  ChooseKind(session, "1");
  ASSERT_TRUE(session.WaitForRow(5, "VIRHE numero 61! Ohjelma lopetetaan"));
  session.SendKeys("x");
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  EXPECT_EQ(ReadBytes("pieni/laulu.mus"), old_song);
  EXPECT_EQ(std::distance(fs::directory_iterator("pieni"), fs::directory_iterator()), 2);
}

}  // namespace
