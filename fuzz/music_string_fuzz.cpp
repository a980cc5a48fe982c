// Any text given to the player either queues parts that obey the pitch and duration rules or is
// refused with error 5; nothing else may come out of it.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "sound/music_player.h"
#include "sound/tone_output.h"
#include "sound/tone_queue.h"
#include "text/basic_error.h"

namespace {

// Takes each part the moment the player waits, so a fuzz run never waits for sound.
class DrainingOutput final : public ToneOutput {
 public:
  explicit DrainingOutput(ToneQueue& queue) : queue_(queue) {}
  void Start() override {}
  void WaitForProgress(uint32_t) override {
    TonePart part{};
    if (queue_.Take(part)) parts.push_back(part);
    queue_.EndPart();
  }
  std::vector<TonePart> parts;

 private:
  ToneQueue& queue_;
};

const std::set<uint16_t>& NoteFrequencies() {
  static const std::set<uint16_t> frequencies = [] {
    constexpr int kTopOctave[] = {4186, 4435, 4699, 4978, 5274, 5588,
                                  5920, 6272, 6645, 7040, 7459, 7902};
    std::set<uint16_t> all;
    for (int octave = 0; octave <= 6; ++octave) {
      for (int top : kTopOctave) {
        const int divisor = 1 << (6 - octave);
        all.insert(static_cast<uint16_t>((2 * top + divisor) / (2 * divisor)));  // halves up
      }
    }
    return all;
  }();
  return frequencies;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

// A part of v units lasts v + v / 2 ticks, which is never 2 more than a multiple of 3.
void CheckDuration(const TonePart& part) {
  Check(part.duration_ticks >= 1);
  Check(part.duration_ticks % 3 != 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 32767) return 0;
  ToneQueue queue;
  DrainingOutput output(queue);
  MusicPlayer player(queue, output);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    player.PlayMusicString(text);
  } catch (const BasicError& error) {
    Check(error.number == kIllegalFunctionCall);
  }
  while (!queue.Empty()) output.WaitForProgress(0);

  const PlayerState& state = player.State();
  Check(state.octave <= 6);
  Check(state.default_length >= 1 && state.default_length <= 64);
  Check(state.tempo >= 32);
  bool after_sound = false;
  for (const TonePart& part : output.parts) {
    CheckDuration(part);
    if (part.kind == TonePart::Kind::Gap) {
      Check(after_sound);  // a gap only ever follows the sound of a note
      after_sound = false;
      continue;
    }
    Check(part.frequency_hz == 0 || NoteFrequencies().count(part.frequency_hz) == 1);
    after_sound = part.frequency_hz != 0;
  }
  return 0;
}
