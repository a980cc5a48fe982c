#pragma once

// Reads music strings (the language of the BASIC PLAY statement) and queues their timed parts.
// Knows nothing of audio devices: it appends to the ToneQueue, sets the ToneOutput going and
// waits on it.

#include <cstdint>
#include <string_view>

#include "sound/player_state.h"
#include "sound/tone_part.h"

class ToneQueue;
class ToneOutput;
struct MusicCommand;

class MusicPlayer {
 public:
  MusicPlayer(ToneQueue& queue, ToneOutput& output);
  virtual ~MusicPlayer() = default;

  // Carries out the text's commands; error 5 at the first one it cannot, the earlier ones kept.
  // In foreground mode it returns once at most one note part waits to start and the part now
  // sounding is in its last tick. Virtual so that tests can record what the program sends.
  virtual void PlayMusicString(std::string_view text);
  const PlayerState& State() const { return state_; }

 private:
  // Returns true when it queued anything.
  bool Carry(const MusicCommand& command);
  void QueueNote(uint16_t frequency_hz, int length, int dots);
  void QueueRest(int length, int dots);
  void Append(const TonePart& part);
  bool ForegroundDone() const;
  template <typename Done>
  void WaitUntil(Done done);

  ToneQueue& queue_;
  ToneOutput& output_;
  PlayerState state_;
};
