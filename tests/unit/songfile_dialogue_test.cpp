/*
 * Runs the save and open song commands from scripted keystrokes and checks what they raise, write
 * and show. The fixture joins a console on a scripted terminal, an error trap and a silent player
 * into one program. A test sets the program's fields, feeds keys to a command through Run, then
 * compares the error number, the files in a scratch directory, the rows shown and the song. Keys
 * the command did not take stay in the console, where a test polls them to prove how far the
 * command read. The last tests add a recording store to check when the commands turn to it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "scripted_terminal.h"
#include "song/error_trap.h"
#include "song/program.h"
#include "song/random.h"
#include "songfile/rescue_copy.h"
#include "songfile/song_files.h"
#include "songfile/song_store.h"
#include "songfile_test_files.h"
#include "sound/music_player.h"
#include "sound/tone_output.h"
#include "sound/tone_queue.h"
#include "text/basic_error.h"

namespace {

using namespace std::string_literals;

// Both calls return at once, so no code that waits for playback to advance can hold up a test.
class NoToneOutput final : public ToneOutput {
 public:
  void Start() override {}
  void WaitForProgress(uint32_t) override {}
};

// Opening a song must sound nothing; this player keeps what it was sent.
class RecordingPlayer final : public MusicPlayer {
 public:
  RecordingPlayer(ToneQueue& queue, ToneOutput& output) : MusicPlayer(queue, output) {}
  // The base class is not called, so a string sent here changes no player state. The text is
  // copied because the view may not outlive the call.
  void PlayMusicString(std::string_view text) override { sent.emplace_back(text); }
  std::vector<std::string> sent;
};

// \x84 is the code page 437 letter a with two dots. A hex escape swallows all hex digits after it,
// so each one here must be followed by some other character.
const std::string kMenu[] = {"Tiedoston p\x84\x84te:", "1) .mus", "2) .bas", "3) .txt"};
const std::string kSaved =
    "paina mit\x84 tahansa n\x84pp\x84int\x84 jatkaaksesi s\x84velt\x84mist\x84";
const std::string kOpened = "Paina mit\x84 tahansa n\x84pp\x84int\x84";

class SongFileDialogue : public ::testing::Test {
 protected:
  // Runs the command over the keys; the error number it raised, 0 if none.
  int Run(void (*command)(Program&), std::string_view keys) {
    terminal_.AddKeys(keys);
    try {
      // ScriptEnd is no BASIC error: it means the keys ran out while the command still wanted one.
      // The -1 returned then matches no expected number, so the caller's check fails too.
      return ErrorOf([&] { command(program_); });
    } catch (const ScriptEnd&) {
      ADD_FAILURE() << "the command waited for more keys than " << keys;
      return -1;
    }
  }
  // The rows the user saw last, from the top, up to the first of `count`.
  std::vector<std::string> ShownRows(int count) const {
    std::vector<std::string> rows;
    for (int row = 1; row <= count; ++row) rows.push_back(terminal_.RowText(row));
    return rows;
  }
  // Looks at the console as it is now, while ShownRows reads what the terminal last displayed.
  // After a confirmed command the two differ: the message was shown, and the screen is already
  // cleared.
  bool ScreenBlank() const { return console_.Screen() == Framebuffer{}; }

  // Members are built in this order and destroyed in reverse. The console needs the terminal, the
  // trap the console, the player the queue and output, and the program all of them, so keep each
  // below what it uses.
  ScratchDirectory directory_;
  ScriptedTerminal terminal_;
  Console console_{terminal_};
  ErrorTrap trap_{console_};
  ToneQueue queue_;
  NoToneOutput output_;
  RecordingPlayer player_{queue_, output_};
  Random random_;
  Program program_{console_, player_, random_, trap_};
};

TEST_F(SongFileDialogue, SaveAsksNameAndKindThenConfirms) {
  program_.SongString = "T125 C4   ";
  // Only 1, 2 and 3 leave the kind menu; the key after the confirmation is left for the editor.
  EXPECT_EQ(Run(SaveSong, "laulu<enter>x<esc><enter>9042<wait>c"), 0);
  EXPECT_EQ(ReadBytes("laulu.bas"), "PLAY \"T125 C4   \"\r\n");
  EXPECT_EQ(program_.SongFileName, "laulu");
  EXPECT_EQ(program_.FileKind, ".bas");
  // The menu fills rows 1 to 4 and row 5 is blank, so the confirmation lands on row 6, where other
  // tests look for it.
  const std::vector<std::string> expected = {
      kMenu[0], kMenu[1], kMenu[2], kMenu[3], "", "Kappale tallennettu tiedostoon laulu.bas",
      kSaved,   ""};
  EXPECT_EQ(ShownRows(8), expected);
  EXPECT_TRUE(ScreenBlank());
  EXPECT_EQ(console_.PollKey().Text(), "c");
  EXPECT_EQ(program_.SongString, "T125 C4   ");
}

TEST_F(SongFileDialogue, EachKeyGivesItsKind) {
  program_.SongString = "T125 ";
  for (const auto& [key, kind] : {std::pair{"1", ".mus"}, {"2", ".bas"}, {"3", ".txt"}}) {
    EXPECT_EQ(Run(SaveSong, "Tied<enter>"s + key + "<wait> "), 0) << key;
    EXPECT_EQ(program_.FileKind, kind);
    EXPECT_TRUE(std::filesystem::exists("Tied"s + kind)) << kind;
    EXPECT_EQ(terminal_.RowText(6), "Kappale tallennettu tiedostoon Tied"s + kind);
    // Takes the blank left after the confirmation, so that it is not still waiting when the next
    // round types its name.
    console_.PollKey();
  }
}

TEST_F(SongFileDialogue, SaveWithoutANameDoesNothing) {
  program_.FileKind = ".txt";
  // Gives row 1 some text, so the prompt found there afterwards shows that the screen was cleared.
  console_.PrintLine("editor");
  EXPECT_EQ(Run(SaveSong, "<enter>1"), 0);
  EXPECT_EQ(program_.SongFileName, "");
  EXPECT_EQ(program_.FileKind, ".txt");
  EXPECT_EQ(directory_.EntryCount(), 0);
  // Cleared for the prompt, and the menu never came.
  EXPECT_EQ(console_.PollKey().Text(), "1");
  EXPECT_EQ(RowText(console_.Screen(), 1), "Anna tiedoston nimi:");
}

TEST_F(SongFileDialogue, OpenReplacesTheSongAndNothingElse) {
  WriteBytes("laulu.txt", "C4\r\n");
  program_.SongString = "T125 D4   ";
  program_.NoteLength = 16;
  program_.CurrentOctave = 3;
  const PlayerState before = player_.State();
  EXPECT_EQ(Run(OpenSong, "laulu<enter>3<wait>x"), 0);
  // The file holds C4 without blanks, yet the song gets "C4   ": each item is padded to five
  // columns.
  EXPECT_EQ(program_.SongString, "C4   ");
  EXPECT_EQ(program_.FileKind, ".txt");
  const std::vector<std::string> expected = {
      kMenu[0], kMenu[1], kMenu[2], kMenu[3], "", "Tiedosto laulu.txt avattu", kOpened, ""};
  EXPECT_EQ(ShownRows(8), expected);
  EXPECT_TRUE(ScreenBlank());
  EXPECT_EQ(console_.PollKey().Text(), "x");
  EXPECT_TRUE(player_.sent.empty());
  EXPECT_EQ(player_.State().octave, before.octave);
  EXPECT_EQ(player_.State().tempo, before.tempo);
  EXPECT_EQ(program_.NoteLength, 16);
  EXPECT_EQ(program_.CurrentOctave, 3);
}

TEST_F(SongFileDialogue, OpenPromptsWhereTheCursorStands) {
  console_.PrintLine("T125 C4");
  console_.MoveCursor(10, 1);
  // Unlike saving, opening does not clear the screen: row 1 keeps its text and the prompt appears
  // at row 10.
  EXPECT_EQ(Run(OpenSong, "<enter>"), 0);
  EXPECT_EQ(RowText(console_.Screen(), 1), "T125 C4");
  EXPECT_EQ(RowText(console_.Screen(), 10), "Anna tiedoston nimi:");
}

TEST_F(SongFileDialogue, FailedOpenKeepsTheSong) {
  struct Case {
    std::string file;
    const char* key;
    int error;
  };
  // Blanks alone and an empty file give 62, reading past the end. A PLAY without its string and a
  // single field of 40000 bytes give 5.
  const Case cases[] = {
      {"   ", "1", 62},
      {"", "3", 62},
      {"PLAY \"C4   \"\r\nPLAY\r\n", "2", 5},
      {std::string(40000, 'C'), "1", 5},
  };
  for (const Case& c : cases) {
    const char* kind = *c.key == '1' ? ".mus" : *c.key == '2' ? ".bas" : ".txt";
    WriteBytes("rikki"s + kind, c.file);
    program_.SongString = "T125 C4   ";
    EXPECT_EQ(Run(OpenSong, "rikki<enter>"s + c.key), c.error) << kind << " " << c.file.size();
    EXPECT_EQ(program_.SongString, "T125 C4   ");
  }
}

// A missing file brings the trap's prompt on a cleared screen, as often as it takes; the kind
// chosen first holds, and the confirmation comes below the last prompt.
TEST_F(SongFileDialogue, OpenAsksAgainForAMissingFile) {
  WriteBytes("laulu.bas", "PLAY \"T200 E4   \"\r\nPLAY \"\"\r\n");
  // The 2 picks .bas once. Then eiole.bas and eiole2.bas are both missing, and the third name,
  // laulu, gets the same ending and is found.
  EXPECT_EQ(Run(OpenSong, "eiole<enter>2eiole2<enter>laulu<enter><wait>q"), 0);
  EXPECT_EQ(program_.SongString, "T200 E4   ");
  EXPECT_EQ(program_.SongFileName, "laulu");
  EXPECT_EQ(program_.FileKind, ".bas");
  const std::vector<std::string> expected = {"Tiedoston nimi ei kelpaa, anna uusi nimi: laulu", "",
                                             "Tiedosto laulu.bas avattu", kOpened, ""};
  EXPECT_EQ(ShownRows(5), expected);
  EXPECT_FALSE(trap_.Running());
  EXPECT_EQ(console_.PollKey().Text(), "q");
}

TEST_F(SongFileDialogue, EmptyAnswerToTheTrapIsABadName) {
  program_.SongString = "T125 C4   ";
  // The last Enter answers the trap's prompt. At the first prompt an empty name would end the
  // command quietly with 0.
  EXPECT_EQ(Run(OpenSong, "eiole<enter>1<enter>"), 64);
  EXPECT_EQ(program_.SongString, "T125 C4   ");
  EXPECT_EQ(program_.SongFileName, "");
  EXPECT_FALSE(trap_.Running());
  EXPECT_EQ(RowText(console_.Screen(), 1), "Tiedoston nimi ei kelpaa, anna uusi nimi:");
}

// Creating through a link to nothing reports the file as not found: the trap asks for a new
// name and the whole song goes there.
TEST_F(SongFileDialogue, SaveAsksAgainWhenTheFileIsNotFound) {
  std::filesystem::create_symlink("eiole.mus", "irti.mus");
  program_.SongString = "T125 C4   D4   ";
  EXPECT_EQ(Run(SaveSong, "irti<enter>1uusi<enter><wait> "), 0);
  EXPECT_EQ(ReadBytes("uusi.mus"), "T125 C4   D4   \r\n");
  EXPECT_EQ(terminal_.RowText(3), "Kappale tallennettu tiedostoon uusi.mus");
  EXPECT_EQ(program_.FileKind, ".mus");
}

TEST_F(SongFileDialogue, OtherSaveErrorsEndTheCommand) {
  std::filesystem::create_directory("kansio.txt");
  struct Case {
    const char* keys;
    int error;
  };
  // In order: the target is a directory, its directory is missing, the added ending makes a second
  // dot, nine characters stand before the dot, and the host has no drives.
  const Case cases[] = {
      {"kansio<enter>3", 75},    {"eiole/laulu<enter>1", 76}, {"laulu.x<enter>1", 64},
      {"yhdeksan9<enter>2", 64}, {"A:laulu<enter>2", 68},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(SaveSong, c.keys), c.error) << c.keys;
  }
  // The one entry is the directory made above, so no failed save left a file behind.
  EXPECT_EQ(directory_.EntryCount(), 1);
}

TEST_F(SongFileDialogue, EverySongOpensAsSaved) {
  const std::string song = "T125 C4   C#4  D4.  E8.. P16  O3   >    G1   <    ";
  for (const char* key : {"1", "2", "3"}) {
    program_.SongString = song;
    ASSERT_EQ(Run(SaveSong, "kierros<enter>"s + key + "<wait> "), 0);
    console_.PollKey();
    // Replaces the song between saving and opening, so the final comparison can pass only if the
    // file brought it back.
    program_.SongString = "T125 ";
    ASSERT_EQ(Run(OpenSong, "kierros<enter>"s + key + "<wait> "), 0);
    console_.PollKey();
    EXPECT_EQ(program_.SongString, song) << key;
  }
}

// A store that records what the file held when it was asked to keep it, and may refuse.
class RecordingStore final : public SongStore {
 public:
  void Refresh() override {
    ++refreshes;
    // Calling an empty std::function throws, so a test that sets no action must skip the call.
    if (on_refresh) on_refresh();
  }
  void Keep(const std::string& host_path) override {
    // Reads the file during the call and records it before any refusal, so a test sees what was on
    // disk at that moment even when the save fails.
    kept.emplace_back(host_path, ReadBytes(host_path));
    if (refusal != 0) RaiseError(refusal);
  }
  int refreshes = 0;
  std::function<void()> on_refresh;
  std::vector<std::pair<std::string, std::string>> kept;
  int16_t refusal = 0;
};

TEST_F(SongFileDialogue, SaveIsConfirmedOnlyOnceTheStoreHoldsTheWrittenFile) {
  RecordingStore store;
  // The program holds a plain pointer to a local of this test, so commands that use the store must
  // run within the body.
  program_.store = &store;
  program_.SongString = "T125 C4   ";
  EXPECT_EQ(Run(SaveSong, "laulu<enter>1<wait> "), 0);
  // The store is handed the file's name, after the close: the whole file is there.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"laulu.mus", "T125 C4   \r\n"}};
  EXPECT_EQ(store.kept, expected);
  EXPECT_EQ(terminal_.RowText(6), "Kappale tallennettu tiedostoon laulu.mus");
  EXPECT_FALSE(SongNeedsKeeping(program_));
}

TEST_F(SongFileDialogue, StoreRefusingASaveEndsTheCommandUnconfirmedAndTheSongUnsaved) {
  RecordingStore store;
  store.refusal = kDiskFull;
  program_.store = &store;
  program_.SongString = "T125 C4   ";
  // The script has no key for a confirmation, so a command that stopped to show one would run out
  // of keys and fail here.
  EXPECT_EQ(Run(SaveSong, "laulu<enter>1"), kDiskFull);
  EXPECT_EQ(store.kept.size(), 1u);
  for (int row = 1; row <= 10; ++row)
    EXPECT_EQ(terminal_.RowText(row).find("tallennettu"), std::string::npos);
  EXPECT_TRUE(SongNeedsKeeping(program_));
}

TEST_F(SongFileDialogue, OpenLooksInTheStoreBeforeLookingForTheFile) {
  RecordingStore store;
  // Another tab stored it after this one started: it is there only after the refresh.
  store.on_refresh = [] { WriteBytes("muualla.mus", "T125 E4   \r\n"); };
  program_.store = &store;
  EXPECT_EQ(Run(OpenSong, "muualla<enter>1<wait> "), 0);
  EXPECT_EQ(store.refreshes, 1);
  EXPECT_EQ(program_.SongString, "T125 E4   ");
  // An empty answer looks for nothing.
  EXPECT_EQ(Run(OpenSong, "<enter>"), 0);
  EXPECT_EQ(store.refreshes, 1);
}

}  // namespace
