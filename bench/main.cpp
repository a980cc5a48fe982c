/*
 * Collects the benchmarks that register themselves before main starts, runs the chosen ones in
 * turn and prints their figures as one table.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "figures.h"

namespace {

// A local static is built on first use, so registrations from other source files work whatever
// order their initialisers run in.
std::vector<std::pair<std::string, FigureBench>>& Benches() {
  static std::vector<std::pair<std::string, FigureBench>> benches;
  return benches;
}

// Four significant digits: 1234.56 prints as 1235, 12345.6 as 1.235e+04.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

}  // namespace

int RegisterFigureBench(const char* name, FigureBench bench) {
  Benches().emplace_back(name, std::move(bench));
  return 0;
}

// Usage: lurutin_bench [name-substring]
int main(int argc, char** argv) {
  std::vector<Figure> figures;
  for (auto& [name, bench] : Benches()) {
    // The match is case-sensitive, against the name given to the macro.
    if (argc > 1 && name.find(argv[1]) == std::string::npos) continue;
    // Progress goes to standard error, keeping the table on standard output whole.
    std::fprintf(stderr, "running %s...\n", name.c_str());
    for (Figure& figure : bench()) figures.push_back(std::move(figure));
  }
  std::printf("%-44s %12s %-8s %-30s %12s %10s %-14s %s\n", "figure", "value", "unit", "baseline",
              "baseline", "ratio", "goal", "met");
  bool all_met = true;
  for (const Figure& f : figures) {
    const std::string ratio = f.baseline_value != 0 ? Number(f.value / f.baseline_value) : "-";
    std::printf("%-44s %12s %-8s %-30s %12s %10s %-14s %s\n", f.name.c_str(),
                Number(f.value).c_str(), f.unit.c_str(), f.baseline.c_str(),
                Number(f.baseline_value).c_str(), ratio.c_str(), f.goal.c_str(),
                f.met ? "yes" : "NO");
    all_met = all_met && f.met;
  }
  return all_met ? 0 : 1;
}
