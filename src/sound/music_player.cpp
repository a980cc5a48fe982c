#include "sound/music_player.h"

#include "sound/music_parser.h"
#include "sound/note_timing.h"
#include "sound/tone_output.h"
#include "sound/tone_queue.h"
#include "system/clock.h"
#include "text/basic_error.h"

MusicPlayer::MusicPlayer(ToneQueue& queue, ToneOutput& output) : queue_(queue), output_(output) {}

void MusicPlayer::PlayMusicString(std::string_view text) {
  call_first_part_ = queue_.PartsAppended();
  const ToneQueue::Counters at_call = queue_.ReadCounters();
  const bool into_silence = at_call.ticks_left == 0 && at_call.waiting_note_parts == 0;
  MusicParser parser(text);
  bool queued = false;
  try {
    while (const std::optional<MusicCommand> command = parser.Next()) {
      queued = Carry(*command) || queued;
    }
  } catch (const BasicError&) {
    // What was queued before the faulty command has taken effect: let it sound.
    if (queued) output_.Start();
    throw;
  }
  // Looked at before setting the output going: an idle output does not move, so the call that
  // starts it sees its own first note still waiting however late this thread runs on.
  const bool done = ForegroundDone();
  if (queued) output_.Start();
  if (state_.mode == PlayerState::Mode::Background) {
    NothingToAnswer();
    return;
  }
  if (done) {
    // A text sent into silence (a note typed) has nothing after it that the output could wait
    // for; one sent while a part ends (a cell that queues nothing) is followed by the next cell.
    if (into_silence) NothingToAnswer();
    return;
  }
  // Set before the wait: the output may reach the part's end before this thread runs again.
  queue_.SetAnswerExpected(true);
  // The output may run through a whole last tick between two looks: a last tick that began with
  // at most one note part waiting counts as well.
  const ToneQueue::LastTick before = queue_.LatestLastTick();
  WaitUntil([this, before] {
    const ToneQueue::LastTick latest = queue_.LatestLastTick();
    return ForegroundDone() || (latest != before && queue_.WaitingAt(latest) <= 1);
  });
}

bool MusicPlayer::Carry(const MusicCommand& command) {
  using Kind = MusicCommand::Kind;
  switch (command.kind) {
    case Kind::Note:
      QueueNote(NoteFrequencyHz(state_.octave, command.value), command.length, command.dots);
      return true;
    case Kind::NoteNumber:
      if (command.value == 0) {
        QueueRest(command.length, command.dots);
      } else {
        const int note = command.value - 1;
        QueueNote(NoteFrequencyHz(note / kSemitonesPerOctave, note % kSemitonesPerOctave),
                  command.length, command.dots);
      }
      return true;
    case Kind::Rest:
      if (command.value == 0) return false;
      QueueRest(command.value, command.dots);
      return true;
    case Kind::Octave:
      state_.octave = static_cast<uint8_t>(command.value);
      break;
    case Kind::OctaveDown:
      if (state_.octave > 0) --state_.octave;
      break;
    case Kind::OctaveUp:
      if (state_.octave < kTopOctave) ++state_.octave;
      break;
    case Kind::Length:
      state_.default_length = static_cast<uint8_t>(command.value);
      break;
    case Kind::Tempo:
      state_.tempo = static_cast<uint8_t>(command.value);
      break;
    case Kind::Foreground:
      state_.mode = PlayerState::Mode::Foreground;
      break;
    case Kind::Background:
      state_.mode = PlayerState::Mode::Background;
      break;
    case Kind::Normal:
      state_.articulation = PlayerState::Articulation::Normal;
      break;
    case Kind::Legato:
      state_.articulation = PlayerState::Articulation::Legato;
      break;
    case Kind::Staccato:
      state_.articulation = PlayerState::Articulation::Staccato;
      break;
  }
  return false;
}

void MusicPlayer::QueueNote(uint16_t frequency_hz, int length, int dots) {
  const int units = DurationUnits(state_.tempo, length == 0 ? state_.default_length : length, dots);
  const NoteSplit split = SplitNote(units, state_.articulation);
  Append({TonePart::Kind::Note, UnitsToTicks(split.sound_units), frequency_hz});
  if (split.gap_units > 0) Append({TonePart::Kind::Gap, UnitsToTicks(split.gap_units), 0});
}

void MusicPlayer::QueueRest(int length, int dots) {
  const int units = DurationUnits(state_.tempo, length == 0 ? state_.default_length : length, dots);
  Append({TonePart::Kind::Note, UnitsToTicks(units), 0});
}

void MusicPlayer::Append(const TonePart& part) {
  ++parts_queued_;
  while (!queue_.TryAppend(part)) {
    // Full: wait for a part to end (an idle output must be set going to end one). The slot frees
    // when the next part is taken just after, so wait for both.
    const uint64_t ended = queue_.PartsEnded();
    output_.Start();
    WaitUntil([this, ended] { return queue_.PartsEnded() != ended && !queue_.Full(); });
  }
}

void MusicPlayer::NothingToAnswer() {
  if (!in_run_) queue_.SetAnswerExpected(false);
  raised_.reset();
}

void MusicPlayer::SetInRun(bool in_run) {
  // Set before the run's first text starts the output, which may end that text's first note
  // before this thread runs again.
  in_run_ = in_run;
  if (in_run) {
    queue_.SetAnswerExpected(true);
  } else {
    NothingToAnswer();
  }
}

int MusicPlayer::MsToNextShowing() const {
  if (!next_showing_ || !before_wait_) return -1;
  const std::optional<int64_t> at_ns = next_showing_();
  if (!at_ns) return -1;
  const int64_t left_ns = *at_ns - MonotonicNs();
  // Rounded up: woken early, the frame would not be due yet.
  return left_ns <= 0 ? 0 : static_cast<int>((left_ns + 999999) / 1000000);
}

bool MusicPlayer::ForegroundDone() const {
  const ToneQueue::Counters counters = queue_.ReadCounters();
  return counters.waiting_note_parts <= 1 && counters.ticks_left <= 1;
}

template <typename Done>
void MusicPlayer::WaitUntil(Done done) {
  bool told = false;
  for (;;) {
    // Progress is read before the test, so a change between the two cannot be slept through.
    const uint32_t seen = queue_.Progress();
    if (done()) return;
    // Woken in a part's last tick, the player must append what follows before the output needs
    // it, however busy the machine: from its first wait on it runs ahead of ordinary threads,
    // until it has nothing more to answer.
    if (!raised_) raised_.emplace();
    if (!told && before_wait_) {
      told = true;
      before_wait_();
      continue;  // that took time: look again before sleeping
    }
    const int showing_ms = MsToNextShowing();
    if (showing_ms == 0) {
      before_wait_();  // a frame held for its sound is due
      continue;
    }
    int timeout_ms = while_waiting_ ? while_waiting_interval_ms_ : -1;
    const bool showing_first = showing_ms > 0 && (timeout_ms < 0 || showing_ms < timeout_ms);
    if (showing_first) timeout_ms = showing_ms;
    if (timeout_ms < 0) {
      output_.WaitForProgress(seen);
    } else if (!output_.WaitForProgressFor(seen, timeout_ms) && !showing_first) {
      while_waiting_();
    }
  }
}

std::optional<uint64_t> MusicPlayer::LatestCallSoundSample() const {
  if (queue_.PartsAppended() > call_first_part_) {
    return output_.TickSample(queue_.StartTickOf(call_first_part_));
  }
  return output_.TickSample(queue_.ClockTick() + 1);
}

int64_t MusicPlayer::HeardAtNs(uint64_t sample) const {
  return output_.HeardAtNs(sample);
}
