#pragma once

// Pitches and durations of the music language: whole numbers throughout, so every note lasts the
// same number of ticks on every machine.

#include <cstdint>

#include "sound/player_state.h"

inline constexpr int kTopOctave = 6;
inline constexpr int kSemitonesPerOctave = 12;

// Octave 0 to 6, semitone 0 (C) to 11 (B); A of octave 2 is 440 Hz.
uint16_t NoteFrequencyHz(int octave, int semitone);

// A note's or rest's length in units: length 1 is a whole note, `dots` each add half the last step.
int DurationUnits(int tempo, int length, int dots);

struct NoteSplit {
  int sound_units;
  int gap_units;  // 0: no gap part
};
NoteSplit SplitNote(int units, PlayerState::Articulation articulation);

// A part of `units` is held for half as long again, in ticks.
uint16_t UnitsToTicks(int units);
