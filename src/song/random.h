#pragma once

// The program's 24-bit linear congruential generator, bit for bit.

#include <cstdint>

class Random {
 public:
  void SeedRandom(double value);
  float RandomUnit();  // uniform in [0, 1)
  uint32_t State() const { return state_; }

 private:
  uint32_t state_ = 327680;
};
