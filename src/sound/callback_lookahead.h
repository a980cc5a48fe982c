#pragma once

// How far the tick clock runs ahead of the samples for an output that renders a buffer at a time
// in a callback (a sound card's). The player, woken in a part's last tick, has about that long
// to append what follows before the samples need it, so the lead must cover the time a busy or
// cold machine may keep the player from running (a thread not scheduled for several
// milliseconds, code read in from disk on its first run), whatever the buffer: a buffer less a
// tick, and never less than kLeastCallbackLeadMs. What is shown is held until it is heard, so the
// lead costs the screen nothing, and a clock fallen idle waits for the samples, so a note typed
// into silence does not wait for it.

#include <cstddef>

inline constexpr int kLeastCallbackLeadMs = 30;

size_t CallbackLookaheadSamples(size_t buffer_samples, int sample_rate_hz);
