/*
 * Takes exported WAV and MIDI files apart, byte by byte, from a copy held in memory. Both readers
 * first check the signature and the stated size against the real length of the file, then walk
 * through the chunks or events. A failed check puts its reason in `problem` and returns nothing,
 * so a caller can show the reason in its assertion.
 */
#include "export_readers.h"

#include <fstream>
#include <iterator>
#include <map>

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

uint32_t Little(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  // From the last byte down, so that the last one ends up highest: 80 BB 00 00 reads as 0xBB80,
  // 48000.
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

uint32_t Big(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  // The first byte ends up highest: 01 E0 reads as 480.
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

}  // namespace

std::optional<WavFile> ReadWav(const std::filesystem::path& path, std::string& problem) {
  const std::string bytes = ReadAll(path);
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    problem = "not RIFF WAVE";
    return std::nullopt;
  }
  WavFile wav;
  wav.riff_size = Little(bytes, 4, 4);
  // The RIFF size leaves out the eight bytes of the signature and the size itself: a file of 144
  // bytes must state 136.
  if (wav.riff_size != bytes.size() - 8) {
    problem = "RIFF size " + std::to_string(wav.riff_size) + " for a file of " +
              std::to_string(bytes.size());
    return std::nullopt;
  }
  bool have_format = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = Little(bytes, at + 4, 4);
    const size_t body = at + 8;
    // Checked before the body is used, so a stated size cannot lead the sample loop beyond the
    // bytes read.
    if (body + size > bytes.size()) {
      problem = "chunk " + id + " runs past the end";
      return std::nullopt;
    }
    if (id == "fmt ") {
      wav.format = static_cast<uint16_t>(Little(bytes, body, 2));
      wav.channels = static_cast<uint16_t>(Little(bytes, body + 2, 2));
      wav.sample_rate_hz = Little(bytes, body + 4, 4);
      wav.byte_rate = Little(bytes, body + 8, 4);
      wav.block_align = static_cast<uint16_t>(Little(bytes, body + 12, 2));
      wav.bits_per_sample = static_cast<uint16_t>(Little(bytes, body + 14, 2));
      have_format = true;
    } else if (id == "data") {
      // Samples mean nothing without their format, so this falls through to the failure after the
      // loop.
      if (!have_format) break;
      for (size_t i = 0; i + 1 < size; i += 2) {
        wav.samples.push_back(static_cast<int16_t>(Little(bytes, body + i, 2)));
      }
      return wav;
    }
    // Chunks start at even offsets, and the padding byte is not part of the stated size: a body of
    // 5 bytes moves on by 8 + 5 + 1.
    at = body + size + (size & 1);
  }
  problem = "no fmt chunk before a data chunk";
  return std::nullopt;
}

std::optional<MidiFile> ReadMidi(const std::filesystem::path& path, std::string& problem) {
  const std::string bytes = ReadAll(path);
  if (bytes.size() < 22 || bytes.compare(0, 4, "MThd") != 0 || Big(bytes, 4, 4) != 6) {
    problem = "no MThd header of 6 bytes";
    return std::nullopt;
  }
  MidiFile midi;
  midi.format = static_cast<int>(Big(bytes, 8, 2));
  midi.tracks = static_cast<int>(Big(bytes, 10, 2));
  midi.division = static_cast<int>(Big(bytes, 12, 2));
  if (bytes.compare(14, 4, "MTrk") != 0) {
    problem = "no MTrk after the header";
    return std::nullopt;
  }
  // 14 bytes of file header and 8 of track header come before the events. As the first track must
  // end with the file, a file with a second track is refused.
  const size_t end = 22 + Big(bytes, 18, 4);
  if (end != bytes.size()) {
    problem = "track length does not reach the end of the file";
    return std::nullopt;
  }
  size_t at = 22;
  // Reads a variable-length number, seven bits a byte, the high bit set on all but the last: 81 48
  // is 128 + 72 = 200. It moves `at` past the number.
  const auto variable = [&] {
    uint64_t value = 0;
    while (at < end) {
      const uint8_t byte = static_cast<uint8_t>(bytes[at++]);
      value = value << 7 | (byte & 0x7F);
      if ((byte & 0x80) == 0) break;
    }
    return value;
  };
  uint64_t tick = 0;
  uint8_t status = 0;
  std::map<int, uint64_t> sounding;  // key to the tick it began
  while (at < end) {
    tick += variable();
    // Running status: a byte below 0x80 is already data, and the event repeats the status before
    // it.
    if (static_cast<uint8_t>(bytes[at]) & 0x80) status = static_cast<uint8_t>(bytes[at++]);
    if (status == 0xFF) {
      const uint8_t type = static_cast<uint8_t>(bytes[at++]);
      const uint64_t length = variable();
      if (type == 0x51 && length == 3) midi.tempo_us = Big(bytes, at, 3);
      // Skips the body of every meta event, whether it was used or not, so that the next delta
      // time is read from the right place.
      at += length;
      if (type == 0x2F) {
        midi.end_of_track = tick;
        break;
      }
      continue;
    }
    const uint8_t kind = status & 0xF0;
    // Program change and channel pressure carry one data byte, the other channel messages two.
    if (kind == 0xC0 || kind == 0xD0) {
      at += 1;
      continue;
    }
    const int key = static_cast<uint8_t>(bytes[at]);
    const int velocity = static_cast<uint8_t>(bytes[at + 1]);
    at += 2;
    // A note on with velocity 0 is a note off by the MIDI standard, so it goes to the branch
    // below.
    if (kind == 0x90 && velocity > 0) {
      sounding[key] = tick;
    } else if (kind == 0x80 || kind == 0x90) {
      const auto on = sounding.find(key);
      if (on == sounding.end()) {
        problem = "note off without note on at tick " + std::to_string(tick);
        return std::nullopt;
      }
      midi.notes.push_back({key, on->second, tick});
      // Forgotten once it has ended, so the same key can sound again and whatever is left after
      // the loop never ended.
      sounding.erase(on);
    }
  }
  if (!sounding.empty()) {
    problem = "a note never ends";
    return std::nullopt;
  }
  return midi;
}
