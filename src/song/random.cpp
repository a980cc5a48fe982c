/*
 * Seeding and drawing both work on one 24-bit state, so the order of calls decides the numbers.
 */
#include "song/random.h"

#include <cstring>

void Random::SeedRandom(double value) {
  uint64_t bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  const auto high = static_cast<uint32_t>(bits >> 48) & 0xFFFF;
  const auto next = static_cast<uint32_t>(bits >> 32) & 0xFFFF;
  // The low 8 bits survive seeding, so the same seed can start a different sequence later in the
  // run.
  state_ = (state_ & 0xFF) | ((high ^ next) << 8);
}

float Random::RandomUnit() {
  constexpr uint32_t kMask = (1u << 24) - 1;
  // The product needs up to 48 bits before the mask. The starting state 327680 becomes 11837123,
  // which gives about 0.7055.
  state_ = static_cast<uint32_t>((16598013ull * state_ + 12820163ull) & kMask);
  return static_cast<float>(state_) / static_cast<float>(1u << 24);
}
