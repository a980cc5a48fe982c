/*
 * Turns elapsed milliseconds into whole blink frames, from which both the current phase and the
 * time of the next change are worked out.
 */
#include "textmode/blink.h"

namespace {

int64_t FrameAt(int64_t elapsed_ms) {
  return elapsed_ms * kBlinkFramesPerSecond / 1000;
}

}  // namespace

BlinkPhase BlinkPhaseAt(int64_t elapsed_ms) {
  const int64_t frame = FrameAt(elapsed_ms);
  return {(frame / kTextBlinkFrames) % 2 == 0, (frame / kCursorBlinkFrames) % 2 == 0};
}

int64_t NextBlinkChange(int64_t elapsed_ms) {
  // From 0 ms the next change is frame 8: (8000 + 69) / 70 gives 115 ms, while 114 ms is still
  // frame 7. Rounding down would wake the caller too early.
  const int64_t next_frame = (FrameAt(elapsed_ms) / kCursorBlinkFrames + 1) * kCursorBlinkFrames;
  // The first millisecond whose frame is next_frame.
  return (next_frame * 1000 + kBlinkFramesPerSecond - 1) / kBlinkFramesPerSecond;
}
