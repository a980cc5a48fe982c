#pragma once

// The player's settings, kept from one music string to the next and never reset.

#include <cstdint>

struct PlayerState {
  enum class Articulation : uint8_t { Normal, Legato, Staccato };
  enum class Mode : uint8_t { Foreground, Background };
  uint8_t octave = 4;          // 0 to 6
  uint8_t default_length = 4;  // 1 (whole note) to 64
  uint8_t tempo = 120;         // 32 to 255 quarter notes a minute
  Articulation articulation = Articulation::Normal;
  Mode mode = Mode::Foreground;
};
