#include "app/command_report.h"

#include <cstdio>

#include "text/basic_error.h"

int ReportFailure(const std::string& line) {
  std::fprintf(stderr, "lurutin: %s\n", line.c_str());
  return kFailureStatus;
}

std::string RefusalLine(const std::string& song_path, const PassRefused& refused) {
  const std::string where =
      refused.cell == 0 ? "the pass's opening \"" : "cell " + std::to_string(refused.cell) + " \"";
  return song_path + ": " + where + refused.text + "\": " + ErrorMessage(refused.number) +
         " (error " + std::to_string(refused.number) + ")";
}
