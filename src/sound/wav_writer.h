#pragma once

// A WAV file of signed 16-bit mono samples, written the careful way (see ExportFile). The number
// of samples is known beforehand, so the header goes first and the samples stream after it: a
// pipe or a device gets the same bytes as a file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "sound/export_file.h"

class WavWriter {
 public:
  // Throws std::length_error when `sample_count` samples pass the 4 GiB a WAV header can count.
  WavWriter(const std::string& path, int sample_rate_hz, uint64_t sample_count);

  // Throws std::length_error past the samples announced.
  void Write(std::span<const int16_t> samples);
  // Throws std::length_error short of the samples announced.
  void Commit();
  uint64_t SamplesWritten() const { return samples_written_; }

 private:
  void Flush();

  uint64_t sample_count_;
  ExportFile file_;
  std::string buffer_;
  uint64_t samples_written_ = 0;
};

// The 44 bytes before the samples of a WAV file of `data_bytes` bytes of 16-bit mono samples.
std::string WavHeader(int sample_rate_hz, uint32_t data_bytes);
