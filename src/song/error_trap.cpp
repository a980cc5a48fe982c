#include "song/error_trap.h"

#include <chrono>
#include <thread>

#include "console/console.h"
#include "text/basic_error.h"
#include "text/number_text.h"

namespace {

struct Message {
  int16_t number;
  const char* text;
};

constexpr Message kMessages[] = {
    {5, "Illegal function call"},   {6, "Overflow"},        {7, "Out of memory"},
    {14, "Out of string space"},    {25, "Device fault"},   {53, "File not found"},
    {57, "Device I/O error"},       {61, "Disk full"},      {62, "Input past end of file"},
    {64, "Bad file name"},          {67, "Too many files"}, {68, "Device unavailable"},
    {70, "Permission denied"},      {71, "Disk not ready"}, {72, "Disk-media error"},
    {75, "Path/File access error"}, {76, "Path not found"},
};

}  // namespace

const char* ErrorMessage(int16_t number) {
  for (const Message& message : kMessages) {
    if (message.number == number) return message.text;
  }
  return "Unprintable error";
}

void ErrorTrap::AskNewFileName(std::string& song_file_name) {
  running_ = true;
  console_.ClearScreen();
  song_file_name = console_.InputText("Tiedoston nimi ei kelpaa, anna uusi nimi: ");
  running_ = false;
}

int ErrorTrap::ShowAndEnd(int16_t number) {
  running_ = true;
  console_.PrintText("VIRHE numero");
  console_.PrintText(NumberText(number));
  console_.PrintLine("! Ohjelma lopetetaan");
  console_.WaitKeyPress();
  return 0;
}

int ErrorTrap::FatalReport(int16_t number) {
  constexpr int kStatus = 255;
  try {
    console_.PrintLine("");
    console_.PrintText(ErrorMessage(number));
    console_.PrintLine(" in the error trap");
    console_.PrintLine("");
    console_.PrintText("Hit any key to return to system");
    // A moment to let a key that is still held go, then only a fresh key ends it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    while (!console_.PollKey().empty()) {
    }
    console_.WaitForKey();
    console_.PrintLine("");
  } catch (...) {
    // Nothing more can be shown; the status still says the program failed.
  }
  return kStatus;
}
