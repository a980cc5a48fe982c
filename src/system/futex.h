#pragma once

// Waiting on a 32-bit atomic with a time limit, which std::atomic::wait does not offer. The two
// threads of the sound path wake each other through these.

#include <atomic>
#include <cstdint>

// Returns once `word` differs from `seen` (true) or after `timeout_ns` (false); -1 waits without
// limit.
bool FutexWait(const std::atomic<uint32_t>& word, uint32_t seen, int64_t timeout_ns);
void FutexWakeAll(std::atomic<uint32_t>& word);
