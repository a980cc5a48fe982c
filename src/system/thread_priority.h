#pragma once

// A thread that must answer within milliseconds on a busy machine (the player, woken in a part's
// last tick) runs ahead of ordinary threads for a while: the lowest real-time round-robin
// priority where the system grants it (root, or an RLIMIT_RTPRIO above 0), and nothing otherwise.
// Threads it starts meanwhile do not inherit it. Made and dropped on the same thread.

class RaisedPriority {
 public:
  RaisedPriority();   // raises the calling thread, if it may
  ~RaisedPriority();  // and gives the raise back
  RaisedPriority(const RaisedPriority&) = delete;
  RaisedPriority& operator=(const RaisedPriority&) = delete;

 private:
  bool raised_ = false;
  int policy_ = 0;  // what the thread had before
  int priority_ = 0;
};
