#pragma once

// Whether the code under test runs under a sanitizer: their runtime opens descriptors of its
// own (for its checks and its report), so such a program cannot be held to a descriptor limit.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedProgram = true;
#elif defined(__has_feature)
inline constexpr bool kSanitizedProgram =
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
inline constexpr bool kSanitizedProgram = false;
#endif
