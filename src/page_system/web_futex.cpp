#include "system/futex.h"

// The page runs on one thread: nobody else can change the word while this one waits, so a wait
// only looks. The player's waits sleep through the browser's event loop instead (WebToneOutput).

bool FutexWait(const std::atomic<uint32_t>& word, uint32_t seen, int64_t /*timeout_ns*/) {
  return word.load() != seen;
}

void FutexWakeAll(std::atomic<uint32_t>& /*word*/) {}
