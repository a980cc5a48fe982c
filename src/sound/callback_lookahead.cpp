/*
 * Turns buffer size and sample rate into a lead in samples.
 */
#include "sound/callback_lookahead.h"

#include <algorithm>

#include "sound/tone_renderer.h"

size_t CallbackLookaheadSamples(size_t buffer_samples, int sample_rate_hz) {
  const size_t tick_samples = static_cast<size_t>(TickStartSample(1, sample_rate_hz));
  // Unsigned: subtracting from a buffer shorter than a tick would wrap.
  const size_t buffer_lead = buffer_samples > tick_samples ? buffer_samples - tick_samples : 0;
  // Multiplied before dividing: 44100 Hz gives 1323, not 1320.
  const size_t least_lead = static_cast<size_t>(sample_rate_hz) * kLeastCallbackLeadMs / 1000;
  return std::max(buffer_lead, least_lead);
}
