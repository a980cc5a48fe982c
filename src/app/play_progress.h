#pragma once

// The one line --play keeps on a terminal's standard error: the cell sent last and the time
// played, rewritten in place. Elsewhere (a file, a pipe) it writes nothing: errors only.

#include <atomic>
#include <string>
#include <thread>

// "cell 12 of 40, 0:05.2 of 0:21.3"
std::string ProgressLine(int cell, int cells, double played_seconds, double total_seconds);

class PlayProgress {
 public:
  PlayProgress(bool on_terminal, int cells, double total_seconds);

  void Show(int cell, double played_seconds);
  // The last state, and the line ended.
  void Finish();

 private:
  void Write(const std::string& text);

  bool on_terminal_;
  int cells_;
  double total_seconds_;
};

// Shows `progress` every tenth of a second from a thread of its own while a pass plays, `sent`
// the cell sent last: the player waits inside a long note, and the clock on the line should move
// all the same. Stops with the object.
class ProgressRedraw {
 public:
  ProgressRedraw(PlayProgress& progress, const std::atomic<int>& sent);

 private:
  std::jthread thread_;
};

// A signal that ends the program (Ctrl+C, SIGTERM and the rest) ends the progress line first, so
// the shell's prompt starts on a line of its own: the screen step of the endings, as nothing else
// of the terminal was changed.
void EndProgressOnSignal();
