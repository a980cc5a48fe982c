// Peak memory of the program over a session of composing a full song, playing it and saving it,
// next to the peak of the program that has only drawn its main menu, measured in the same run.

#include <fstream>
#include <string>

#include "figures.h"
#include "terminal_session.h"

namespace {

// The peak resident size of a running process, from the kernel's own count.
double PeakMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

double MenuPeakMegabytes() {
  TerminalSession session;
  session.WaitForRow(8, "4. Lopeta");
  const double peak = PeakMegabytes(session.Pid());
  session.SendKeys("4");
  session.WaitForExit();
  return peak;
}

double SessionPeakMegabytes(bool& completed) {
  TerminalSession session;
  completed = session.WaitForRow(8, "4. Lopeta");
  session.SendKeys("1");
  completed = completed && session.WaitForText(10, "599 nuottia");
  // The shortest notes at the fastest tempo keep the 599 notes to a few seconds.
  session.SendKeys("l64\rt255\r");
  completed = completed && session.WaitForText(10, "599 nuottia");
  session.SendKeys(std::string(599, 'c'));
  const auto full = [&] { return session.ScreenHolds("0 nuottia j\x84ljell\x84!"); };
  completed = completed && session.WaitUntil(full, "a full song", Timeout{120000});
  session.SendKeys("q");
  session.WaitForQuiet(Timeout{200}, Timeout{3000});
  session.SendKeys("x");
  completed = completed && session.WaitUntil(full, "the editor again");
  session.SendKeys("2laulu\r1");
  completed = completed &&
              session.WaitUntil([&] { return session.ScreenHolds("laulu.mus"); }, "the saved song");
  const double peak = PeakMegabytes(session.Pid());
  session.SendKeys("4");
  session.WaitForExit();
  return peak;
}

}  // namespace

LURUTIN_FIGURE_BENCH(MemoryBench) {
  const double menu = MenuPeakMegabytes();
  bool completed = false;
  const double peak = SessionPeakMegabytes(completed);
  return {{"peak memory: compose, play and save 600 cells", peak, "MB", "peak at the main menu",
           menu, "< 20 MB", completed && peak > 0 && peak < 20}};
}
