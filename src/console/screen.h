#pragma once

// The 80 x 50 text screen the console draws into and the terminal back ends show.

#include <array>
#include <cstdint>

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 50;
inline constexpr int kScrollRows = 49;  // row 50 lies outside the scroll area

struct ScreenCell {
  uint8_t character = ' ';  // code page 437
  uint8_t foreground = 7;   // 0-15, 16-31 blink
  uint8_t background = 0;   // 0-7
  bool operator==(const ScreenCell&) const = default;
};

// Row-major; row and column count from 1.
struct Framebuffer {
  std::array<ScreenCell, kScreenColumns * kScreenRows> cells{};
  ScreenCell& At(int row, int column) { return cells[(row - 1) * kScreenColumns + column - 1]; }
  const ScreenCell& At(int row, int column) const {
    return cells[(row - 1) * kScreenColumns + column - 1];
  }
  bool operator==(const Framebuffer&) const = default;
};
