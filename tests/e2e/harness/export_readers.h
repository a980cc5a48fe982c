#pragma once

// Small readers for the files the program exports, written from the formats' definitions so the
// tests do not trust the writers: a WAV file's header and samples, a MIDI file's notes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct WavFile {
  uint16_t format = 0;  // 1: integer PCM
  uint16_t channels = 0;
  uint32_t sample_rate_hz = 0;
  uint32_t byte_rate = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
  uint32_t riff_size = 0;  // as the header states it
  std::vector<int16_t> samples;
};

// Nothing when the file is not a RIFF WAVE with "fmt " and "data" chunks whose sizes hold.
std::optional<WavFile> ReadWav(const std::filesystem::path& path, std::string& problem);

struct MidiFileNote {
  int key;
  uint64_t start_tick;
  uint64_t end_tick;
  bool operator==(const MidiFileNote&) const = default;
};

struct MidiFile {
  int format = -1;
  int tracks = 0;
  int division = 0;                 // ticks per quarter note
  uint32_t tempo_us = 0;            // from the tempo event, 0 when there is none
  uint64_t end_of_track = 0;        // the tick of the end-of-track event
  std::vector<MidiFileNote> notes;  // in order of their start
};

std::optional<MidiFile> ReadMidi(const std::filesystem::path& path, std::string& problem);
