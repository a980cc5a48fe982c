#pragma once

// Reads music strings (the language of the BASIC PLAY statement) and queues their timed parts.
// Knows nothing of audio devices.

#include <cstdint>
#include <string_view>

class ToneQueue;
class ToneOutput;

struct PlayerState {
  enum class Articulation : uint8_t { Normal, Legato, Staccato };
  enum class Mode : uint8_t { Foreground, Background };
  uint8_t octave = 4;
  uint8_t default_length = 4;
  uint8_t tempo = 120;
  Articulation articulation = Articulation::Normal;
  Mode mode = Mode::Foreground;
};

class MusicPlayer {
 public:
  MusicPlayer(ToneQueue& queue, ToneOutput& output);
  virtual ~MusicPlayer() = default;

  // Carries out the text's commands; error 5 at the first one it cannot, the earlier ones kept.
  // Virtual so that tests can record what the program sends.
  virtual void PlayMusicString(std::string_view text);
  const PlayerState& State() const { return state_; }

 private:
  ToneQueue& queue_;
  ToneOutput& output_;
  PlayerState state_;
};
