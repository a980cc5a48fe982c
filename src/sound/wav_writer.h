#pragma once

// A WAV file of signed 16-bit mono samples, written the safe way (see ReplacingFile): the header
// gets its sizes once every sample is in, and the file takes its name only then.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "sound/replacing_file.h"

class WavWriter {
 public:
  WavWriter(std::string path, int sample_rate_hz);

  // Throws std::length_error once the data would pass the 4 GiB a WAV header can count.
  void Write(std::span<const int16_t> samples);
  void Commit();
  uint64_t SamplesWritten() const { return samples_written_; }

 private:
  void Flush();

  ReplacingFile file_;
  int sample_rate_hz_;
  std::string buffer_;
  uint64_t samples_written_ = 0;
};

// The 44 bytes before the samples of a WAV file of `data_bytes` bytes of 16-bit mono samples.
std::string WavHeader(int sample_rate_hz, uint32_t data_bytes);
