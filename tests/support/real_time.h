#pragma once

// ThreadSanitizer slows every memory access many times over, so under it the sound thread and
// the player cannot keep real time. Tests of what only real time promises (every join exact to
// the sample) still run their threads there, for the races, and check the timing in the other
// builds.

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kRealTimeHolds = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kRealTimeHolds = false;
#else
inline constexpr bool kRealTimeHolds = true;
#endif
#else
inline constexpr bool kRealTimeHolds = true;
#endif
