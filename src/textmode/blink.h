#pragma once

// The VGA's blink clock: its 70 Hz frames; the cursor changes every 8 frames, blinking text
// every 16.

#include <cstdint>

struct BlinkPhase {
  bool text_shown = true;    // the blinking characters are drawn
  bool cursor_shown = true;  // the cursor's underline is drawn
  bool operator==(const BlinkPhase&) const = default;
};

inline constexpr int kBlinkFramesPerSecond = 70;
inline constexpr int kCursorBlinkFrames = 8;
inline constexpr int kTextBlinkFrames = 16;

// The phase `elapsed_ms` after the clock started (both shown at 0).
BlinkPhase BlinkPhaseAt(int64_t elapsed_ms);

// The first millisecond after `elapsed_ms` at which the phase of the cursor (and so perhaps of the
// text, whose changes fall on every other cursor change) is different.
int64_t NextBlinkChange(int64_t elapsed_ms);
