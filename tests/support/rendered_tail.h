#pragma once

// The tick clock runs ahead of the samples: once the queue has run empty, what the clock has
// finished still has to be rendered and handed to the device.

#include <chrono>
#include <cstdint>
#include <thread>

#include "audio/sdl_tone_output.h"

inline void WaitForTheRenderedTail(const SdlToneOutput& output) {
  // A callback that ends after this look tells the truth about what is left; one asleep has
  // rendered everything.
  const uint64_t from = output.SamplesRendered();
  while (!output.Asleep() && !(output.SamplesRendered() > from && output.AllRendered())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
