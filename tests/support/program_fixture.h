#pragma once

// A whole Program over fakes, for tests of the commands: keys from a ScriptedTerminal, a real
// Console and MusicPlayer, sound in the virtual time of a ManualToneOutput, and every music
// string the program sends recorded in order.
//
//   ProgramFixture f("c<Backspace>");
//   const RunEnd end = f.Run(Editor);   // ends when the script has run out
//   EXPECT_EQ(f.player.sent, (Strings{"MF O1 L4 T125", "c 4"}));
//   EXPECT_EQ(f.Row(1), "T125");

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "manual_tone_output.h"
#include "scripted_terminal.h"
#include "song/error_trap.h"
#include "song/program.h"
#include "song/random.h"
#include "sound/music_player.h"
#include "sound/tone_queue.h"

using Strings = std::vector<std::string>;

// The music string the editor sends as it starts.
inline constexpr const char* kEditorStart = "MF O1 L4 T125";

class RecordingPlayer final : public MusicPlayer {
 public:
  using MusicPlayer::MusicPlayer;
  // Records the text, runs on_send, then plays it for real (so refusals and timing are real).
  void PlayMusicString(std::string_view text) override;

  Strings sent;
  // Called with the count of texts sent so far, before the text is played: lets a test type a
  // key or look at the song at a chosen send.
  std::function<void(int)> on_send;
};

// How a run of program code ended.
struct RunEnd {
  enum class Kind {
    Returned,      // the code returned
    ScriptEnded,   // it waited for a key after the script had run out
    ProgramEnded,  // ProgramEnd; `value` is the exit status
    Error,         // BasicError; `value` is the error number
  };
  Kind kind = Kind::Returned;
  int value = 0;
  bool operator==(const RunEnd&) const = default;
};
// For failure messages: "ScriptEnded", "Error 5", "ProgramEnded 0".
std::ostream& operator<<(std::ostream& out, const RunEnd& end);
inline constexpr RunEnd kScriptEnded{RunEnd::Kind::ScriptEnded, 0};
inline RunEnd ErrorEnd(int number) {
  return {RunEnd::Kind::Error, number};
}
inline RunEnd ProgramEnded(int status) {
  return {RunEnd::Kind::ProgramEnded, status};
}

struct ProgramFixture {
  explicit ProgramFixture(std::string_view keys = "", TerminalSize size = {80, 50});

  // Runs `body` on the program, catching the ways it can end.
  RunEnd Run(const std::function<void(Program&)>& body);
  // A row of the console's screen as it stands now (not only as last presented), trailing
  // blanks removed.
  std::string Row(int row) const;
  // What the program sent the player after the editor's start string.
  Strings SentAfterEditorStart() const;

  ToneQueue queue;
  ManualToneOutput output{queue};
  RecordingPlayer player{queue, output};
  ScriptedTerminal terminal;
  Console console{terminal};
  Random random;
  ErrorTrap trap{console};
  Program program{console, player, random, trap};
};
