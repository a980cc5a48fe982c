// lurutin --play SONG: one pass through the sound device (SDL's disk driver here) without the
// full-screen program, its progress on standard error.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../unit/songfile_test_files.h"
#include "captured_sound.h"
#include "plain_run.h"
#include "sanitized.h"
#include "terminal_session.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDiskRateHz = 48000;

TEST(PlayOnce, WithoutATerminalNothingButTheSoundIsWritten) {
  ScratchDirectory scratch;
  WriteBytes("laulu.mus", "T125 C4   D8   E4   \r\n");
  const PlainRun run = RunPlain({"--play", "laulu.mus"}, {scratch.Path(), {}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "") << "standard error is for errors when it is no terminal";
  EXPECT_EQ(run.out, "");
  const std::vector<CapturedTone> tones =
      FindTones(ReadCapturedSamples(DiskAudioFile(scratch.Path())), kDiskRateHz);
  ASSERT_EQ(tones.size(), 3u);
  const double expected_hz[] = {131, 147, 165};  // C, D and E of octave 1
  for (size_t i = 0; i < tones.size(); ++i) {
    EXPECT_NEAR(tones[i].frequency_hz, expected_hz[i], expected_hz[i] * 0.01) << "tone " << i;
  }
}

TEST(PlayOnce, WithoutASoundDeviceItSaysSo) {
  ScratchDirectory scratch;
  WriteBytes("laulu.mus", "T125 C4   \r\n");
  const PlainRun run =
      RunPlain({"--play", "laulu.mus"}, {scratch.Path(), {{"SDL_AUDIODRIVER", "dummy"}}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("lurutin: no sound device could be opened", 0), 0u) << run.err;
}

SessionOptions PlayOptions(const std::string& song) {
  SessionOptions options;
  options.arguments = {"--play", song};
  options.audio_driver = "disk";
  return options;
}

// Too few descriptors to open the sound device and its start-up's pipe: one line and status 1,
// never an abort. The limits run from below what the loader needs to enough to play.
TEST(PlayOnce, FewDescriptorsGiveOneLine) {
  if (kSanitizedProgram) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  ScratchDirectory scratch;
  WriteBytes("laulu.mus", "T125 C4   \r\n");
  bool too_few_seen = false;
  for (int limit = 4; limit <= 16; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    PlainRunOptions options{scratch.Path(), {}};
    options.descriptor_limit = limit;
    const PlainRun run = RunPlain({"--play", "laulu.mus"}, options);
    if (run.status == 0) continue;
    // Fewer than the loader needs for the program's libraries: the program never ran.
    if (run.status == 127 &&
        run.err.find("error while loading shared libraries") != std::string::npos) {
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("lurutin: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    too_few_seen = too_few_seen || run.err.starts_with("lurutin: too few file descriptors");
  }
  EXPECT_TRUE(too_few_seen) << "no limit was too few for the start-up";
}

TEST(PlayOnce, OnATerminalTheLineIsRewrittenInPlace) {
  ScratchDirectory scratch;
  const std::string song = scratch.Path() + "/laulu.mus";
  WriteBytes(song, "T125 C4   D8   E4   \r\n");
  TerminalSession session(PlayOptions(song));
  EXPECT_EQ(session.WaitForExit(), ExitStatus::Code(0));
  // Three quarters and an eighth at tempo 125: 288 + 144 + 288 ticks and the tick to start.
  EXPECT_EQ(session.TrimmedRow(1), "cell 4 of 4, 0:01.2 of 0:01.2");
  EXPECT_EQ(session.TrimmedRow(2), "");
  EXPECT_EQ(session.CursorRow(), 2);
  EXPECT_TRUE(session.TerminalRestored());
}

TEST(PlayOnce, CtrlCStopsInTheMiddleOfANote) {
  ScratchDirectory scratch;
  const std::string song = scratch.Path() + "/pitka.mus";
  // A double-dotted whole note at tempo 32 sounds for 6889 ticks, nearly 12 seconds.
  WriteBytes(song, "T32  C1.. \r\n");
  TerminalSession session(PlayOptions(song));
  ASSERT_TRUE(session.WaitForText(1, "cell 2 of 2, "));
  // The clock moves within the note: once it shows a second it shows no less (a line drawn
  // only when the note was sent would show 0:00.0 for all twelve).
  const auto shown_seconds = [&session] {
    const std::string row = session.TrimmedRow(1);
    const size_t colon = row.find(':');
    if (colon == std::string::npos || colon < 1) return 0.0;
    return std::stod(row.substr(colon - 1, 1)) * 60 + std::stod(row.substr(colon + 1, 4));
  };
  ASSERT_TRUE(
      session.WaitUntil([&] { return shown_seconds() >= 1.0; }, "a second played", Timeout(5000)));
  EXPECT_NE(session.TrimmedRow(1).find("cell 2 of 2, "), std::string::npos);
  session.SendKeys("\x03");
  EXPECT_EQ(session.WaitForExit(Timeout(3000)), ExitStatus::Signal(SIGINT));
  EXPECT_EQ(session.CursorRow(), 2) << "the line was ended";
  EXPECT_TRUE(session.TerminalRestored());
}

}  // namespace
