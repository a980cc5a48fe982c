/*
 * Turns a list of notes into the bytes of a MIDI file and writes them out. Events are gathered in
 * a track buffer that stores each one's distance in ticks from the event before it, so they must
 * be added in time order. The file header and the track's length go in front once the track is
 * complete.
 */
#include "sound/midi_writer.h"

#include <algorithm>
#include <cmath>

#include "sound/export_file.h"

namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kSquareLead = 80;  // General MIDI "Lead 1 (square)", counted from 0
constexpr uint8_t kVelocity = 100;
constexpr uint8_t kReleaseVelocity = 64;

void PutBigEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// A delta time: seven bits a byte, the high bit set on every byte but the last.
void PutVariableLength(std::string& out, uint64_t value) {
  // Ten groups of seven bits hold any 64-bit value. They are split off lowest first and sent in
  // reverse: 200 is stored as 0x48, 0x01 and written as 0x81, 0x48.
  char bytes[10];
  int count = 0;
  do {
    bytes[count++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value > 0);
  while (count > 1) out.push_back(static_cast<char>(bytes[--count] | 0x80));
  out.push_back(bytes[0]);
}

class TrackEvents {
 public:
  void At(uint64_t tick, std::initializer_list<uint8_t> event) {
    // The subtraction is unsigned, so a tick before the last one would wrap to a huge delta.
    PutVariableLength(bytes_, tick - last_tick_);
    last_tick_ = tick;
    for (uint8_t byte : event) bytes_.push_back(static_cast<char>(byte));
  }
  void Meta(uint64_t tick, uint8_t type, const std::string& data) {
    At(tick, {0xFF, type});
    PutVariableLength(bytes_, data.size());
    bytes_ += data;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  uint64_t last_tick_ = 0;
};

}  // namespace

uint8_t NearestMidiKey(double frequency_hz) {
  // Twelve keys double the frequency: 880 Hz gives 69 + 12 = 81. For 0 Hz the logarithm is minus
  // infinity, which the clamp turns into key 0.
  const double key = std::round(69 + 12 * std::log2(frequency_hz / 440.0));
  return static_cast<uint8_t>(std::clamp(key, 0.0, 127.0));
}

std::string MidiFileBytes(const std::vector<MidiNote>& notes, uint64_t end_tick) {
  TrackEvents track;
  std::string tempo;
  PutBigEndian(tempo, kMidiMicrosecondsPerQuarter, 3);
  track.Meta(0, 0x03, "Lurutin");
  track.Meta(0, 0x51, tempo);
  track.At(0, {kProgramChange, kSquareLead});
  for (const MidiNote& note : notes) {
    track.At(note.start_tick, {kNoteOn, note.key, kVelocity});
    track.At(note.end_tick, {kNoteOff, note.key, kReleaseVelocity});
  }
  // An `end_tick` before the last note's end is raised to it, since the delta cannot go back.
  track.Meta(std::max(end_tick, notes.empty() ? 0 : notes.back().end_tick), 0x2F, "");

  std::string file = "MThd";
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);  // format 0: one track
  PutBigEndian(file, 1, 2);
  PutBigEndian(file, kMidiTicksPerQuarter, 2);
  file += "MTrk";
  PutBigEndian(file, static_cast<uint32_t>(track.Bytes().size()), 4);
  file += track.Bytes();
  return file;
}

void WriteMidiFile(const std::string& path, const std::vector<MidiNote>& notes, uint64_t end_tick) {
  const std::string bytes = MidiFileBytes(notes, end_tick);
  ExportFile file(path, bytes.size());
  file.Write(bytes);
  file.Commit();
}
