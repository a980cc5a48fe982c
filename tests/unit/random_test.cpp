#include "song/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr float kTwoTo24 = 16777216.0f;

// States worked out by hand from x = (16598013 x + 12820163) mod 2^24.
TEST(Random, SequenceFromStartState) {
  Random random;
  EXPECT_EQ(random.State(), 327680u);
  for (uint32_t state : {11837123u, 8949370u, 9722709u, 4858052u}) {
    EXPECT_EQ(random.RandomUnit(), static_cast<float>(state) / kTwoTo24) << state;
    EXPECT_EQ(random.State(), state);
  }
}

// The seed's double has its top two 16-bit words XORed into bits 8 to 23; bits 0 to 7 stay.
TEST(Random, SeedTakesTopWordsOfTheDouble) {
  struct Case {
    double seed;
    uint32_t state;
    uint32_t next_state;
  };
  const Case cases[] = {
      {0.0, 0x000000, 12820163},
      {1.0, 0x3FF000, 12832451},             // 0x3FF0 ^ 0x0000
      {-1.0, 0xBFF000, 4443843},             // the sign bit reaches bit 23
      {43200.25, 0x58ED00, 11327427},        // 0x40E5 ^ 0x1808
      {12345.669921875, 0x5C1D00, 6506435},  // 0x40C8 ^ 0x1CD5
  };
  for (const Case& c : cases) {
    Random random;  // the start state has a zero low byte
    random.SeedRandom(c.seed);
    EXPECT_EQ(random.State(), c.state) << c.seed;
    EXPECT_EQ(random.RandomUnit(), static_cast<float>(c.next_state) / kTwoTo24) << c.seed;
  }
}

TEST(Random, SeedKeepsLowByte) {
  Random random;
  random.RandomUnit();  // 0xB49EC3
  random.SeedRandom(43200.25);
  EXPECT_EQ(random.State(), 0x58EDC3u);
  EXPECT_EQ(random.RandomUnit(), 9937274.0f / kTwoTo24);
}

}  // namespace
