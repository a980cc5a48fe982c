// The main menu, the pages and the error trap, driven through a scripted keyboard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console/console.h"
#include "console/program_end.h"
#include "page_texts.h"
#include "program_fixture.h"
#include "scripted_terminal.h"
#include "text/basic_error.h"

namespace {

struct App : ProgramFixture {
  using ProgramFixture::ProgramFixture;

  // Runs the program until it ends (its status) or waits for keys the script does not have (-1).
  int Run() {
    try {
      return RunProgram(program);
    } catch (const ScriptEnd&) {
      return -1;
    }
  }
  std::string Row(int row) const { return terminal.RowText(row); }
};

void ExpectMenu(const App& app) {
  EXPECT_EQ(app.Row(1), "");
  EXPECT_EQ(app.Row(2), std::string(31, ' ') + "*** LURUTIN ***");
  EXPECT_EQ(app.Row(5), "1. Aloita musiikin tekeminen");
  EXPECT_EQ(app.Row(6), "2. Ohjeet");
  EXPECT_EQ(app.Row(7), "3. Kiitokset");
  EXPECT_EQ(app.Row(8), "4. Lopeta");
  EXPECT_EQ(app.Row(9), "");
  EXPECT_EQ(app.terminal.ForegroundAt(2, 32), 2);
  EXPECT_EQ(app.terminal.ForegroundAt(5, 1), 2);
}

TEST(MainMenu, EndKeysEndWithStatusZero) {
  for (const char* keys : {"<wait>4", "<wait><esc>"}) {
    App app(keys);
    EXPECT_EQ(app.Run(), 0) << keys;
    ExpectMenu(app);
  }
}

TEST(MainMenu, OtherKeysRedrawTheMenuAndWaitAgain) {
  // Letters, other digits, Enter, extended keys and a lone modifier start nothing.
  App app("<wait>a<wait>5<wait><enter><wait><f1><wait><up><wait><shift><wait>4");
  EXPECT_EQ(app.Run(), 0);
  ExpectMenu(app);
  EXPECT_EQ(app.console.Foreground(), 2);
}

TEST(MainMenu, KeysTypedAheadAreReadOnePerPressOldestFirst) {
  // Typed-ahead keys do not end the wait; each later press reads the oldest one waiting.
  struct Case {
    const char* keys;
    int status;
  };
  const Case cases[] = {
      {"4<wait>x", 0},    // the press of x reads the 4
      {"x4<wait>y", -1},  // x is read and redraws; the 4 needs one more press
      {"x4<wait>y<wait>z", 0},
  };
  for (const Case& c : cases) {
    App app(c.keys);
    EXPECT_EQ(app.Run(), c.status) << c.keys;
  }
}

TEST(Pages, AKeyAlreadyWaitingClosesThePageAtOnce) {
  App app("2x<wait>y");  // y reads the 2; x closes the page; y is then read by the menu
  EXPECT_EQ(app.Run(), -1);
  ExpectMenu(app);
}

TEST(Pages, HelpPageShowsItsFourteenRowsUntilAKey) {
  App app("<wait>2");
  EXPECT_EQ(app.Run(), -1);  // waits for the key that closes the page
  for (int row = 1; row <= 14; ++row) EXPECT_EQ(app.Row(row), kHelpRows[row - 1]) << row;
  EXPECT_EQ(app.Row(15), "");
  EXPECT_EQ(app.terminal.ForegroundAt(1, 1), 2);
}

TEST(Pages, CreditsPageShowsItsRows) {
  App app("<wait>3");
  EXPECT_EQ(app.Run(), -1);
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(app.Row(row), kCreditsRows[row - 1]) << row;
  EXPECT_EQ(app.Row(6), "");
}

TEST(Pages, AnyKeyClosesAPageAndIsUsedUp) {
  for (const char* key : {"x", "<f5>", "4", "<esc>"}) {
    // The closing key is taken: "4" or Esc on the page does not also end the program.
    App app(std::string("<wait>2<wait>") + key);
    EXPECT_EQ(app.Run(), -1) << key;
    ExpectMenu(app);
  }
}

TEST(ErrorTrap, ShowsTheNumberWhereTheCursorStandsAndEndsAfterAKey) {
  // A note after the length 1.5 is refused by the player: error 5 with the song unchanged.
  App app("<wait>1l1.5<enter>c<wait>z");
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.Row(12), "VIRHE numero 5! Ohjelma lopetetaan");
  EXPECT_EQ(app.program.SongString, "T125 ");
  EXPECT_EQ(app.console.PollKey().Text(), "z");  // the key that ended the wait was not taken
}

TEST(ErrorTrap, ErrorWhileTheTrapRunsGivesTheFatalReport) {
  // A missing file brings the trap's prompt; refusing a too-small window there is error 5 while
  // the trap is running.
  App app("<wait>13nosuch<enter>1<wait><resize:40x20><wait><esc><wait>k");
  EXPECT_EQ(app.Run(), 255);
  EXPECT_EQ(app.Row(1), "Tiedoston nimi ei kelpaa, anna uusi nimi:");
  EXPECT_EQ(app.Row(2), "Illegal function call in the error trap");
  EXPECT_EQ(app.Row(4), "Hit any key to return to system");
  for (int row = 1; row <= 50; ++row) {
    EXPECT_EQ(app.Row(row).find("VIRHE"), std::string::npos) << row;
  }
}

TEST(ErrorTrap, MessageTextsForTheFatalReport) {
  EXPECT_STREQ(ErrorMessage(5), "Illegal function call");
  EXPECT_STREQ(ErrorMessage(53), "File not found");
  EXPECT_STREQ(ErrorMessage(61), "Disk full");
  EXPECT_STREQ(ErrorMessage(76), "Path not found");
}

TEST(Ending, LastWordsAreTheLinesTheEndingShowedAndNoneForTheEndKeys) {
  struct Case {
    const char* keys;
    int status;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"<wait>4", 0, {}},
      {"<wait>1c4", 0, {}},
      {"<wait>1c<esc>", 0, {}},
      {"<wait>1l1.5<enter>c<wait>z", 0, {"VIRHE numero 5! Ohjelma lopetetaan"}},
      {"<wait>1l<Ctrl+C><wait>z", 0, {"*Break*", "Hit any key to return to system"}},
      {"<wait>13nosuch<enter>1<wait><resize:40x20><wait><esc><wait>k",
       255,
       {"Illegal function call in the error trap", "Hit any key to return to system"}},
      // The VIRHE line, then an error while it waits for its key: both were shown.
      {"<wait>1l1.5<enter>c<wait><resize:40x20><wait><esc><wait>k",
       255,
       {"VIRHE numero 5! Ohjelma lopetetaan", "Illegal function call in the error trap",
        "Hit any key to return to system"}},
  };
  for (const Case& c : cases) {
    App app(c.keys);
    const ProgramEnd end = RunToEnd(app.program);
    EXPECT_EQ(end.status, c.status) << c.keys;
    EXPECT_EQ(end.last_words, c.words) << c.keys;
  }
}

TEST(StartUp, TooSmallWindowRefusedIsErrorFive) {
  App app("<wait><esc><wait>k", {60, 20});
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.Row(1), "VIRHE numero 5! Ohjelma lopetetaan");
  ASSERT_TRUE(app.console.RefusedSize().has_value());
  EXPECT_EQ(*app.console.RefusedSize(), (TerminalSize{60, 20}));
}

TEST(StartUp, SeedsTheGeneratorFromTheClock) {
  App app("<wait>4");
  const uint32_t before = app.random.State();
  app.Run();
  // Seeding replaces bits 8-23 with bits of the time of day; at midnight exactly they could
  // match by chance, so only the low byte is sure to be kept.
  EXPECT_EQ(app.random.State() & 0xFF, before & 0xFF);
}

}  // namespace
