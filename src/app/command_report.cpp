#include "app/command_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text/basic_error.h"
#include "text/terminal_safe.h"

int ReportFailure(const std::string& line) {
  // The line may carry a song's or a name's bytes.
  std::fprintf(stderr, "lurutin: %s\n", SafeForTerminal(line).c_str());
  return kFailureStatus;
}

int PrintOnStandardOutput(const std::string& text) {
  // A full disk or a closed pipe shows only at the flush; the text was not delivered then.
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  const int error = errno != 0 ? errno : EIO;
  return ReportFailure(std::string("write error: ") + std::strerror(error));
}

std::string RefusalLine(const std::string& song_path, const PassRefused& refused) {
  const std::string where =
      refused.cell == 0 ? "the pass's opening \"" : "cell " + std::to_string(refused.cell) + " \"";
  return song_path + ": " + where + refused.text + "\": " + ErrorMessage(refused.number) +
         " (error " + std::to_string(refused.number) + ")";
}
