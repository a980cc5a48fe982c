// Start-up to the drawn main menu against `tput clear` started the same way, and what an idle
// main menu writes to the terminal.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "figures.h"
#include "terminal_session.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kTitleRow = std::string(31, ' ') + "*** LURUTIN ***";

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// From the start of the process until the last menu line stands on the screen.
double MenuStartMs() {
  const auto start = Clock::now();
  TerminalSession session;
  if (!session.WaitForRow(2, kTitleRow) || !session.WaitForRow(8, "4. Lopeta")) return -1;
  const double elapsed = Milliseconds(Clock::now() - start);
  session.SendKeys("4");
  session.WaitForExit();
  return elapsed;
}

// From the start of the process until it has cleared the screen and ended.
double TputStartMs() {
  SessionOptions options;
  options.program = "/usr/bin/tput";
  options.arguments = {"clear"};
  const auto start = Clock::now();
  TerminalSession session(options);
  session.WaitForExit();
  return Milliseconds(Clock::now() - start);
}

}  // namespace

LURUTIN_FIGURE_BENCH(TerminalBench) {
  constexpr int kStarts = 20;
  std::vector<double> menu_ms;
  std::vector<double> tput_ms;
  for (int i = 0; i < kStarts; ++i) {  // interleaved, so both see the same machine
    menu_ms.push_back(MenuStartMs());
    tput_ms.push_back(TputStartMs());
  }
  const bool all_started =
      std::none_of(menu_ms.begin(), menu_ms.end(), [](double ms) { return ms < 0; });
  const double menu = Median(menu_ms);
  const double tput = Median(tput_ms);

  TerminalSession session;
  size_t drawn = 0;
  size_t idle_bytes = 0;
  if (session.WaitForRow(8, "4. Lopeta") && session.WaitForQuiet(Timeout{300})) {
    drawn = session.BytesReceived();
    session.WaitForQuiet(Timeout{2000});
    idle_bytes = session.BytesReceived() - drawn;
  }
  session.SendKeys("4");
  session.WaitForExit();

  return {
      {"start-up to the drawn main menu (median of 20)", menu, "ms", "tput clear start-up", tput,
       "< 2 x tput", all_started && menu < 2 * tput},
      {"bytes written in 2 s of an idle main menu", static_cast<double>(idle_bytes), "bytes",
       "bytes of the drawn menu", static_cast<double>(drawn), "0 bytes",
       drawn > 0 && idle_bytes == 0},
  };
}
