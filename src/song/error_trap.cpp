#include "song/error_trap.h"

#include <chrono>
#include <thread>

#include "console/console.h"
#include "text/basic_error.h"
#include "text/number_text.h"

void ErrorTrap::AskNewFileName(std::string& song_file_name) {
  running_ = true;
  console_.ClearScreen();
  song_file_name = console_.InputText("Tiedoston nimi ei kelpaa, anna uusi nimi: ");
  running_ = false;
}

int ErrorTrap::ShowAndEnd(int16_t number) {
  running_ = true;
  const std::string number_text = NumberText(number);
  last_words_.push_back("VIRHE numero" + number_text + "! Ohjelma lopetetaan");
  console_.PrintText("VIRHE numero");
  console_.PrintText(number_text);
  console_.PrintLine("! Ohjelma lopetetaan");
  console_.WaitKeyPress();
  return 0;
}

int ErrorTrap::FatalReport(int16_t number) {
  constexpr int kStatus = 255;
  last_words_.push_back(std::string(ErrorMessage(number)) + " in the error trap");
  last_words_.push_back("Hit any key to return to system");
  try {
    console_.PrintLine("");
    console_.PrintText(ErrorMessage(number));
    console_.PrintLine(" in the error trap");
    console_.PrintLine("");
    console_.PrintText("Hit any key to return to system");
    // A moment to let a key that is still held go, then only a fresh key ends it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    while (!console_.PollKey().IsNone()) {
    }
    console_.WaitForKey();
    console_.PrintLine("");
  } catch (...) {
    // Nothing more can be shown; the status still says the program failed.
  }
  return kStatus;
}
