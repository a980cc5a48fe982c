#pragma once

// The one line --play keeps on a terminal's standard error: the cell sent last and the time
// played, rewritten in place. Elsewhere (a file, a pipe) it writes nothing: errors only.

#include <string>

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

// Ctrl+C and SIGTERM end the process at once, by the signal, after ending the progress line so
// the shell's prompt starts on a line of its own. Nothing else of the terminal was changed.
void EndProgressOnSignal();
