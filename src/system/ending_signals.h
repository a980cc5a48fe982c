#pragma once

// The one place the program's signal endings are handled, for every way it runs (the terminal,
// the window, the exports, the player). A signal that ends the program runs the steps registered
// here, in the order of EndingStep, then ends the program as it would have without a handler.
// The parts that have something to do at an ending register it; none installs a handler.
//
// A signal ignored when the program started stays ignored (nohup), and SIGXFSZ is ignored, so
// that a write past the file-size limit fails with EFBIG instead of ending the program.
//
// While an EndingsHeld exists, a signal sent by another process (kill, sigqueue) waits until it
// is gone, on whichever thread it arrives, faults by name included: a real fault of the program
// still ends it at once.

#include "system/signal_block.h"

enum class EndingStep {
  kRemoveTemporary,  // no half-written file stays behind
  kWriteRescue,      // the song is kept, before the terminal can hold the ending up
  kRestoreScreen,    // the terminal back as it was, or a line ended
  kNameRescue,       // the line that says where the song went
};

// Installs the handlers. Once, at the start, before any other thread is started.
void InstallEndingSignals();

// What `step` does at an ending (null: nothing). It runs inside a signal handler, so it may only
// make async-signal-safe calls on memory prepared beforehand.
void OnEnding(EndingStep step, void (*act)());

// Ends the program as `signal_number` would, through the steps, even where it is ignored: for an
// ending the program itself finds (a terminal gone, a window closed).
[[noreturn]] void EndAs(int signal_number);

// Holds the endings back on this thread (every signal but the program's own faults) and, on the
// other threads, the signals sent by other processes; the first of them is taken once the last
// EndingsHeld is gone.
class EndingsHeld {
 public:
  EndingsHeld();
  ~EndingsHeld();
  EndingsHeld(const EndingsHeld&) = delete;
  EndingsHeld& operator=(const EndingsHeld&) = delete;

 private:
  ProgramSignalsBlocked blocked_;
};
