#pragma once

// Reads music strings (the language of the BASIC PLAY statement) and queues their timed parts.
// Knows nothing of audio devices: it appends to the ToneQueue, sets the ToneOutput going and
// waits on it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "sound/player_state.h"
#include "sound/tone_part.h"
#include "sound/tone_queue.h"
#include "system/thread_priority.h"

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
  // Held while a caller sends a run of texts one after another (a pass of cells): a note sent
  // into silence then has the next text coming after it, so the output waits for the player at
  // its end as for any foreground follow-up. When the run ends, nothing more is coming.
  class TextRun {
   public:
    explicit TextRun(MusicPlayer& player) : player_(player) { player_.SetInRun(true); }
    ~TextRun() { player_.SetInRun(false); }
    TextRun(const TextRun&) = delete;
    TextRun& operator=(const TextRun&) = delete;

   private:
    MusicPlayer& player_;
  };
  // Parts ever queued: a caller tells from it whether its texts sounded anything.
  uint64_t PartsQueued() const { return parts_queued_; }
  // Called each time the player is about to sleep (a foreground wait, a full queue), so that the
  // screen can show what was printed before: the sleep is the time to write it, not its end.
  void SetBeforeWait(std::function<void()> before_wait) { before_wait_ = std::move(before_wait); }
  // When the next frame held for its sound is due (monotonic nanoseconds), if one is held: the
  // waits wake then to call the before-wait call again, which shows it.
  void SetNextShowing(std::function<std::optional<int64_t>()> next_showing) {
    next_showing_ = std::move(next_showing);
  }
  // For showing a frame when its sound is heard (none for an output without samples): where the
  // sound of the latest call begins among the device's samples (for a call that queued nothing,
  // where the clock stood as it returned), and when the device plays a sample.
  std::optional<uint64_t> LatestCallSoundSample() const;
  int64_t HeardAtNs(uint64_t sample) const;
  // Called whenever the player has slept `interval_ms` without the sound moving on, however long
  // the note: for a screen with a display to answer meanwhile (a window's close and ping).
  void SetWhileWaiting(std::function<void()> while_waiting, int interval_ms) {
    while_waiting_ = std::move(while_waiting);
    while_waiting_interval_ms_ = interval_ms;
  }

 private:
  // Returns true when it queued anything.
  bool Carry(const MusicCommand& command);
  void QueueNote(uint16_t frequency_hz, int length, int dots);
  void QueueRest(int length, int dots);
  void Append(const TonePart& part);
  bool ForegroundDone() const;
  int MsToNextShowing() const;  // -1: nothing held
  void NothingToAnswer();       // no follow-up is coming from this side
  void SetInRun(bool in_run);
  template <typename Done>
  void WaitUntil(Done done);

  ToneQueue& queue_;
  ToneOutput& output_;
  PlayerState state_;
  uint64_t parts_queued_ = 0;
  uint64_t call_first_part_ = 0;  // the queue's number for the latest call's first part
  bool in_run_ = false;           // a TextRun is held: another text always follows
  std::function<void()> before_wait_;
  std::function<void()> while_waiting_;
  std::function<std::optional<int64_t>()> next_showing_;
  std::optional<RaisedPriority> raised_;
  int while_waiting_interval_ms_ = -1;
};
