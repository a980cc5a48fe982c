#pragma once

// A standard MIDI file (format 0, one track) of one voice. One MIDI tick is one tick of the
// program's clock (2048 / 1193180 s): the division and tempo below make a tick last that long to
// within 2 parts in 10^10, so notes start and end on the very ticks they sound on and a song of
// two hours drifts by under 2 microseconds.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint16_t kMidiTicksPerQuarter = 517;
inline constexpr uint32_t kMidiMicrosecondsPerQuarter = 887390;

struct MidiNote {
  uint8_t key;  // 69 is A at 440 Hz
  uint64_t start_tick;
  uint64_t end_tick;
};

// The key nearest to the frequency, by equal temperament from A at 440 Hz.
uint8_t NearestMidiKey(double frequency_hz);

// The whole file: notes in order of their start, none overlapping; the track ends at `end_tick`.
std::string MidiFileBytes(const std::vector<MidiNote>& notes, uint64_t end_tick);

// Writes the file the careful way (see ExportFile); throws std::system_error.
void WriteMidiFile(const std::string& path, const std::vector<MidiNote>& notes, uint64_t end_tick);
