#include "playback/stop_key.h"

#include "platform/console.h"

void StopKey::PresentScreen() {
  if (kept_key_) return;
  std::string key = console_.PollKey();
  if (!key.empty()) kept_key_ = std::move(key);
}

bool StopKey::Pressed() {
  if (kept_key_) {
    kept_key_.reset();
    return true;
  }
  return !console_.PollKey().empty();
}

void StopKey::Await() {
  if (kept_key_) {
    kept_key_.reset();
    return;
  }
  console_.WaitForKey();
}
