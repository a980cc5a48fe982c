#pragma once

#include <cstdint>

// Seconds since local midnight, to hundredths.
float TimeOfDay();

// Nanoseconds on the monotonic clock, which is never set back: for deadlines and waits.
// Async-signal-safe.
int64_t MonotonicNs();
