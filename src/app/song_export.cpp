/*
 * Exports one pass of a song as WAV or MIDI, to a file or, for "-", to standard output. Both
 * exports turn down a terminal first, then get the pass and its settings from PreparePass and run
 * it on a TimelineToneOutput. ExportMidi makes its notes from that run's parts, while ExportWav
 * takes only the length from it and plays the pass again through OfflineToneOutput into the
 * WavWriter.
 */
#include "app/song_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <system_error>

#include "app/command_line.h"
#include "app/command_report.h"
#include "app/song_argument.h"
#include "app/song_pass.h"
#include "sound/midi_writer.h"
#include "sound/music_player.h"
#include "sound/offline_tone_output.h"
#include "sound/timeline_tone_output.h"
#include "sound/tone_queue.h"
#include "sound/tone_renderer.h"
#include "sound/wav_writer.h"

namespace {

constexpr int kWavRateHz = 48000;
constexpr int kUsageStatus = 2;

// The pass and the settings it starts from, or nothing once the failure has been reported.
struct PreparedPass {
  std::vector<PassString> pass;
  std::string settings;
};

// Writing the export over the song would lose the song: the same file by whatever name.
bool OutputIsTheSong(const CommandLine& command) {
  struct stat song {};
  struct stat output {};
  // A path that cannot be examined counts as a different file, as an output that does not exist
  // yet must.
  if (stat(command.song_path.c_str(), &song) != 0) return false;
  // For "-" the file behind standard output is compared, which finds a redirection such as ">>
  // song.mus".
  const int found = command.output_path == "-" ? fstat(STDOUT_FILENO, &output)
                                               : stat(command.output_path.c_str(), &output);
  // Device and inode together identify a file, so a link or another spelling of the path still
  // matches.
  return found == 0 && output.st_dev == song.st_dev && output.st_ino == song.st_ino;
}

std::optional<PreparedPass> PreparePass(const CommandLine& command) {
  std::string error;
  const std::optional<SongArgument> song = ReadSongArgument(command.song_path, error);
  if (!song) {
    ReportFailure(error);
    return std::nullopt;
  }
  // Checked before either export creates its writer, while the song is still whole.
  if (OutputIsTheSong(command)) {
    ReportFailure(command.output_path + ": is the song itself; nothing was written");
    return std::nullopt;
  }
  PreparedPass prepared{SongPass(song->song, command.reverse), ""};
  try {
    prepared.settings = LoopStartSettings(prepared.pass);
  } catch (const PassRefused& refused) {
    ReportFailure(RefusalLine(command.song_path, refused));
    return std::nullopt;
  }
  return prepared;
}

// The pass on a clock alone: its notes and its length, without a sample rendered.
void RunTimeline(TimelineToneOutput& clock, ToneQueue& queue, const PreparedPass& prepared) {
  // The player lasts only for this call; the caller owns the clock and queue and reads the end
  // tick and parts from the clock afterwards.
  MusicPlayer player(queue, clock);
  PlayPass(player, prepared.settings, prepared.pass);
  clock.RunUntilIdle();
}

// Binary bytes would garble the terminal, as a compressor knows: asked for before anything else.
bool RefusesTerminal(const CommandLine& command) {
  if (command.output_path != "-" || isatty(STDOUT_FILENO) != 1) return false;
  ReportFailure("will not write sound to a terminal; send it to a file or a pipe");
  return true;
}

}  // namespace

int ExportWav(const CommandLine& command) {
  if (RefusesTerminal(command)) return kUsageStatus;
  const std::optional<PreparedPass> prepared = PreparePass(command);
  if (!prepared) return kFailureStatus;
  try {
    // WavWriter is given the sample count at construction, so the length has to be known before
    // the first sample is rendered.
    uint64_t sample_count = 0;
    {
      ToneQueue queue;
      TimelineToneOutput clock(queue);
      RunTimeline(clock, queue, *prepared);
      // The samples end where the last part ends.
      sample_count = TickStartSample(clock.EndTick(), kWavRateHz);
    }
    WavWriter wav(command.output_path, kWavRateHz, sample_count);
    // The second run starts on a fresh queue, as the timeline's went with its block.
    ToneQueue queue;
    OfflineToneOutput output(queue, kWavRateHz,
                             [&wav](std::span<const int16_t> samples) { wav.Write(samples); });
    MusicPlayer player(queue, output);
    PlayPass(player, prepared->settings, prepared->pass);
    // Runs the output until nothing is left to play, so the last samples reach the writer before
    // Commit.
    output.RunUntilIdle();
    // Reached only when the whole pass was rendered; an exception on the way skips it.
    wav.Commit();
  } catch (const std::system_error& error) {
    return ReportFailure(command.output_path + ": " + error.what());
  } catch (const std::length_error& error) {
    return ReportFailure(command.output_path + ": " + error.what());
  }
  return 0;
}

int ExportMidi(const CommandLine& command) {
  if (RefusesTerminal(command)) return kUsageStatus;
  const std::optional<PreparedPass> prepared = PreparePass(command);
  if (!prepared) return kFailureStatus;
  ToneQueue queue;
  TimelineToneOutput clock(queue);
  RunTimeline(clock, queue, *prepared);
  std::vector<MidiNote> notes;
  for (const TimedPart& timed : clock.Parts()) {
    // Silent parts give no note, but their time is kept, because the notes carry absolute ticks: a
    // part of 5 ticks starting at tick 10 runs from 10 to 15 whatever came before.
    if (!timed.part.Sounds()) continue;
    notes.push_back({NearestMidiKey(SoundingFrequencyHz(timed.part.frequency_hz)), timed.start_tick,
                     timed.start_tick + timed.part.duration_ticks});
  }
  try {
    // The end tick is passed separately because a silent part at the end leaves no note to show
    // the length.
    WriteMidiFile(command.output_path, notes, clock.EndTick());
  } catch (const std::system_error& error) {
    return ReportFailure(command.output_path + ": " + error.what());
  }
  return 0;
}
