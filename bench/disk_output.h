#pragma once

// The sound device of the sound figures: SDL's disk driver, which keeps a real device's pace and
// writes its samples into a file of the run's own.

#include <memory>

#include "audio/sdl_tone_output.h"
#include "sound/tone_queue.h"

// With SDL's buffer of `buffer_samples` samples; null, with a line on standard error, when the
// driver does not open.
std::unique_ptr<SdlToneOutput> OpenDiskOutput(ToneQueue& queue, const char* buffer_samples);
