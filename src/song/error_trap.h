#pragma once

// The program's one handler for failures. Error 53 (a song file not found) is answered by the
// file commands through AskNewFileName and the open tried again; every other error ends the
// program with its number shown.

#include <cstdint>
#include <string>
#include <vector>

class Console;

class ErrorTrap {
 public:
  explicit ErrorTrap(Console& console) : console_(console) {}

  // Error 53: a cleared screen, the prompt for a new name, the answer into `song_file_name`.
  void AskNewFileName(std::string& song_file_name);
  // Every other error: the VIRHE line where the cursor stands, a key press; the exit status.
  int ShowAndEnd(int16_t number);
  // An error that arrived while the trap was running: the fatal report; the exit status (255).
  int FatalReport(int16_t number);
  // True between an error's arrival and the retry or the end.
  bool Running() const { return running_; }
  // The lines the trap showed before ending the program.
  const std::vector<std::string>& LastWords() const { return last_words_; }

 private:
  Console& console_;
  bool running_ = false;
  std::vector<std::string> last_words_;
};
