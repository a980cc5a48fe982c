/*
 * Streams 16-bit samples into an export file behind a header written up front. Since the header
 * states the length before the samples come, the constructor fixes their count, Write refuses to
 * pass it and Commit refuses to fall short of it. Samples gather in a buffer that goes to the file
 * in large pieces, the rest at Commit.
 */
#include "sound/wav_writer.h"

#include <stdexcept>

namespace {

constexpr size_t kBufferBytes = 1 << 16;
constexpr uint64_t kHeaderBytes = 44;
// The RIFF size counts everything after its own eight bytes and must fit 32 bits.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFu - (kHeaderBytes - 8);

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

}  // namespace

std::string WavHeader(int sample_rate_hz, uint32_t data_bytes) {
  constexpr int kChannels = 1;
  constexpr int kBytesPerSample = 2;
  std::string header;
  header += "RIFF";
  PutLittleEndian(header, data_bytes + (kHeaderBytes - 8), 4);
  header += "WAVEfmt ";
  PutLittleEndian(header, 16, 4);  // the size of the format chunk
  PutLittleEndian(header, 1, 2);   // integer PCM
  PutLittleEndian(header, kChannels, 2);
  PutLittleEndian(header, static_cast<uint32_t>(sample_rate_hz), 4);
  PutLittleEndian(header, static_cast<uint32_t>(sample_rate_hz * kChannels * kBytesPerSample), 4);
  PutLittleEndian(header, kChannels * kBytesPerSample, 2);
  PutLittleEndian(header, 8 * kBytesPerSample, 2);
  header += "data";
  PutLittleEndian(header, data_bytes, 4);
  return header;
}

namespace {

uint64_t CheckedDataBytes(uint64_t sample_count) {
  // Compared before doubling, so the product can't overflow: the limit is 4294967259 / 2 =
  // 2147483629 samples.
  if (sample_count > kMaxDataBytes / 2) {
    throw std::length_error("too long for a WAV file (4 GiB at most)");
  }
  return sample_count * 2;
}

}  // namespace

// CheckedDataBytes runs while file_ is being initialized, so too large a count throws before the
// file object is constructed, and the cast below can't cut the size short.
WavWriter::WavWriter(const std::string& path, int sample_rate_hz, uint64_t sample_count)
    : sample_count_(sample_count), file_(path, kHeaderBytes + CheckedDataBytes(sample_count)) {
  file_.Write(WavHeader(sample_rate_hz, static_cast<uint32_t>(sample_count * 2)));
  buffer_.reserve(kBufferBytes);
}

void WavWriter::Write(std::span<const int16_t> samples) {
  if (samples_written_ + samples.size() > sample_count_) {
    throw std::length_error("more samples than the header counts");
  }
  for (const int16_t sample : samples) {
    // Taken as unsigned so the shift brings in no sign bits: -2 is 0xFFFE and goes out as FE, FF.
    const auto bits = static_cast<uint16_t>(sample);
    buffer_.push_back(static_cast<char>(bits & 0xFF));
    buffer_.push_back(static_cast<char>(bits >> 8));
  }
  samples_written_ += samples.size();
  // Looked at once per call, so one large span can grow the buffer past kBufferBytes.
  if (buffer_.size() >= kBufferBytes) Flush();
}

void WavWriter::Commit() {
  if (samples_written_ != sample_count_) {
    throw std::length_error("fewer samples than the header counts");
  }
  Flush();
  file_.Commit();
}

void WavWriter::Flush() {
  file_.Write(buffer_);
  buffer_.clear();
}
