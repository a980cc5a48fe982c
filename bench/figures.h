#pragma once

// Each benchmark measures one figure and a baseline in the same run; `make bench` prints them all
// as one table with the ratio and the goal the figure is held to.

#include <functional>
#include <string>
#include <vector>

struct Figure {
  std::string name;       // what was measured
  double value = 0;
  std::string unit;
  std::string baseline;   // what the value is compared with, e.g. "tput clear start-up"
  double baseline_value = 0;
  std::string goal;       // e.g. "< 10 ms", "0 bytes"
  bool met = true;
};

using FigureBench = std::function<std::vector<Figure>()>;

// Registers a benchmark at static-initialisation time; returns a dummy for the registration.
int RegisterFigureBench(const char* name, FigureBench bench);

#define LURUTIN_FIGURE_BENCH(name) \
  static std::vector<Figure> name(); \
  [[maybe_unused]] static const int name##_registered = RegisterFigureBench(#name, name); \
  static std::vector<Figure> name()
