#pragma once

// Tone parts as the tests write them out.

#include <cstdint>

#include "sound/tone_part.h"

inline TonePart Sound(uint16_t ticks, uint16_t hz = 440) {
  return {TonePart::Kind::Note, ticks, hz};
}
inline TonePart Rest(uint16_t ticks) {  // a note part of silence: a pause
  return {TonePart::Kind::Note, ticks, 0};
}
inline TonePart Gap(uint16_t ticks) {  // the articulation after a note
  return {TonePart::Kind::Gap, ticks, 0};
}
