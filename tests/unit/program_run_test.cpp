// The running program as every host gets it: the opened song, what is kept at an ending, titles.

#include "app/program_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "manual_tone_output.h"
#include "scripted_terminal.h"
#include "song/program.h"
#include "songfile/rescue_copy.h"
#include "sound/tone_queue.h"

namespace {

// The \x84 bytes are code page 437 for a with two dots. The title is expected to reach the
// terminal in that encoding, unconverted. Each escape ends where it should because neither n nor
// the bracket is a hex digit.
constexpr std::string_view kNoSoundTitle = "Lurutin (ei \x84\x84nt\x84)";

// A host's screen: the scripted terminal, with the titles it was given and the descriptor it
// was asked to watch.
class HostTerminal final : public Terminal {
 public:
  explicit HostTerminal(std::string_view keys) : script(keys) {}

  // Drawing is passed on to the script, so the tests can read rows and colours back from it after
  // the run.
  void Present(const Framebuffer& screen, int row, int column, bool visible) override {
    script.Present(screen, row, column, visible);
  }
  void PresentSizeNotice(TerminalSize needed, TerminalSize found) override {
    script.PresentSizeNotice(needed, found);
  }
  InputEvent ReadEvent(int timeout_ms) override { return script.ReadEvent(timeout_ms); }
  TerminalSize Size() override { return script.Size(); }
  void RequestSize(TerminalSize size) override { script.RequestSize(size); }
  void Beep() override { script.Beep(); }
  void SetTitle(std::string_view title) override { titles.emplace_back(title); }
  // Only stores the callback. Nothing watches the descriptor, so a test picks the moment it counts
  // as readable by calling when_readable itself.
  void WhenReadable(int fd, std::function<void()> act) override {
    watched_fd = fd;
    when_readable = std::move(act);
  }

  ScriptedTerminal script;
  std::vector<std::string> titles;
  int watched_fd = -1;
  std::function<void()> when_readable;
};

struct Host {
  explicit Host(std::string_view keys) : terminal(keys) {}

  ProgramRun Run(ProgramHost& host, const std::optional<SongArgument>& song) {
    return RunProgramOn(terminal, queue, output, host, song);
  }

  HostTerminal terminal;
  ToneQueue queue;
  // Holds on to the queue, so it must stay declared after it: members are built in declaration
  // order.
  ManualToneOutput output{queue};
};

// What the host saw of the program while it ran.
struct Seen {
  int kept = 0;
  bool needed_keeping = false;
  std::string kept_song;
  std::vector<bool> running;  // true: told of a program; false: told it ended
};

// The callbacks write through a reference, so seen must outlive the returned host. Whether the
// song needs keeping is asked inside keep_song, while the program is still there to be examined.
ProgramHost WatchingHost(Seen& seen) {
  ProgramHost host;
  host.keep_song = [&seen](const Program& program) {
    ++seen.kept;
    seen.needed_keeping = SongNeedsKeeping(program);
    seen.kept_song = program.SongString;
  };
  // Notes just whether the pointer is null, so no pointer to the program is held after the call.
  host.running = [&seen](Program* program) { seen.running.push_back(program != nullptr); };
  return host;
}

TEST(ProgramRun, AnOpenedSongIsEditedInGreenAndKeptOnlyWhenTheUserDidNotEnd) {
  const std::string song = "T120 C4   D4   ";
  struct Case {
    const char* what;
    const char* keys;
    int kept;
    bool needed_keeping;
  };
  const Case cases[] = {
      {"a break, the song as it was opened", "<wait>l<Ctrl+C><wait>z", 1, false},
      {"an error after a note more", "<wait>el1.5<enter>c<wait>z", 1, true},
      {"the user's own end keys", "<wait>4", 0, false},
  };
  for (const Case& c : cases) {
    Host run(c.keys);
    Seen seen;
    ProgramHost host = WatchingHost(seen);
    const ProgramRun end = run.Run(host, SongArgument{song, "laulu", ".mus"});
    EXPECT_EQ(run.terminal.script.RowText(1).substr(0, 12), "T120 C4   D4") << c.what;
    // Green, as the menu leaves it for the editor, not the grey of a program just started.
    EXPECT_EQ(run.terminal.script.ForegroundAt(1, 1), 2) << c.what;
    EXPECT_EQ(seen.kept, c.kept) << c.what;
    if (c.kept > 0) {
      EXPECT_EQ(seen.needed_keeping, c.needed_keeping) << c.what;
      // Compares the opening part alone, since the error case may have a note added after the
      // opened song.
      EXPECT_EQ(seen.kept_song.substr(0, song.size()), song) << c.what;
    }
    // Last words are expected exactly when the song was kept: after the break and the error, but
    // not after the user's own end keys.
    EXPECT_EQ(end.ending.last_words.empty(), c.kept == 0) << c.what;
    EXPECT_EQ(seen.running, (std::vector<bool>{true, false})) << c.what;
  }
}

TEST(ProgramRun, TheTitleSaysWhenThereIsNoSoundOnceThatIsKnown) {
  struct Case {
    const char* what;
    int sound_known_fd;
    bool without_sound;
    std::vector<std::string> titles_at_start;
    std::vector<std::string> titles_once_known;
  };
  const std::string plain = "Lurutin";
  const std::string silent(kNoSoundTitle);
  const Case cases[] = {
      {"sound, known at the start", -1, false, {plain}, {plain}},
      {"no sound, known at the start", -1, true, {silent}, {silent}},
      {"sound, known later", 7, false, {plain}, {plain}},
      {"no sound, known later", 7, true, {plain}, {plain, silent}},
  };
  for (const Case& c : cases) {
    Host run("<wait>4");
    ProgramHost host;
    host.sound_known_fd = c.sound_known_fd;
    // Gives its answer from the start, even in the "known later" cases. With descriptor 7 and no
    // sound, the first title must still be the plain one, which shows that the answer is not used
    // too early.
    host.without_sound = [&c] { return c.without_sound; };
    run.Run(host, std::nullopt);
    EXPECT_EQ(run.terminal.titles, c.titles_at_start) << c.what;
    if (c.sound_known_fd >= 0) {
      EXPECT_EQ(run.terminal.watched_fd, c.sound_known_fd) << c.what;
      // Stops the test here if no callback was stored, as calling an empty std::function throws.
      ASSERT_TRUE(run.terminal.when_readable) << c.what;
      // Run has already returned, so whatever the callback uses must live longer than that call;
      // host and run last until the end of this round of the loop.
      run.terminal.when_readable();
    }
    EXPECT_EQ(run.terminal.titles, c.titles_once_known) << c.what;
  }
}

}  // namespace
