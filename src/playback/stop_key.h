#pragma once

// The key that ends a playback loop. The loop reads one only after a cell has been sent and
// highlighted; whatever else polls the console in between keeps the key for that read.

class Console;

class StopKey {
 public:
  explicit StopKey(Console& console) : console_(console) {}

  // Gets the screen drawn so far out to the terminal now (the console presents on a poll), so that
  // a big redraw is not written while the next cell is due. A key that comes is kept.
  void PresentScreen();
  // Reads a key without waiting; true when one was read, which uses it up.
  bool Pressed();
  // Waits for a key and uses it up; for a song with no cells, which never reaches a read.
  void Await();

 private:
  Console& console_;
  bool key_kept_ = false;  // a key taken by PresentScreen, not yet counted as read
};
