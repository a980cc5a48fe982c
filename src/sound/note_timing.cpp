#include "sound/note_timing.h"

#include <algorithm>
#include <array>

namespace {

// The top octave in equal temperament, A at 440 Hz, rounded to whole hertz.
constexpr std::array<int, kSemitonesPerOctave> kTopOctaveHz = {4186, 4435, 4699, 4978, 5274, 5588,
                                                               5920, 6272, 6645, 7040, 7459, 7902};

constexpr int kUnitsPerMinuteOfWholeNotes = 96000;

}  // namespace

uint16_t NoteFrequencyHz(int octave, int semitone) {
  const int shift = kTopOctave - octave;
  const int top_hz = kTopOctaveHz[semitone];
  // Halves round up.
  return static_cast<uint16_t>(shift == 0 ? top_hz : (top_hz + (1 << (shift - 1))) >> shift);
}

int DurationUnits(int tempo, int length, int dots) {
  int units = kUnitsPerMinuteOfWholeNotes / (tempo * length);
  // Once the step halves to 0 more dots add nothing; a long run of dots need not be walked.
  for (int step = units / 2; dots > 0 && step > 0; --dots, step /= 2) units += step;
  return units;
}

NoteSplit SplitNote(int units, PlayerState::Articulation articulation) {
  NoteSplit split{units, 0};
  switch (articulation) {
    case PlayerState::Articulation::Normal:
      split = {units * 7 / 8, units / 8};
      break;
    case PlayerState::Articulation::Staccato:
      split = {units * 3 / 4, units / 4};
      break;
    case PlayerState::Articulation::Legato:
      break;
  }
  split.sound_units = std::max(split.sound_units, 1);
  return split;
}

uint16_t UnitsToTicks(int units) {
  return static_cast<uint16_t>(units + units / 2);
}
