/*
 * Polls the console for keys and holds at most one in key_kept_, which the next Pressed or Await
 * uses up before turning to the console.
 */
#include "playback/stop_key.h"

#include "console/console.h"

void StopKey::PresentScreen() {
  if (!key_kept_) key_kept_ = !console_.PollKey().empty();
}

bool StopKey::Pressed() {
  if (key_kept_) {
    key_kept_ = false;
    return true;
  }
  return !console_.PollKey().empty();
}

void StopKey::Await() {
  if (key_kept_) {
    key_kept_ = false;
    return;
  }
  console_.WaitForKey();
}
