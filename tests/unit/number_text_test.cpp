#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(NumberText, Integers) {
  struct Case {
    int16_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, " 0"},         {4, " 4"},          {64, " 64"}, {255, " 255"}, {599, " 599"},
      {32767, " 32767"}, {-32768, "-32768"}, {-1, "-1"},  {-10, "-10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  }
}

struct SingleCase {
  float value;
  const char* text;
};

void ExpectTexts(const SingleCase* begin, const SingleCase* end) {
  for (const SingleCase* c = begin; c != end; ++c) {
    EXPECT_EQ(NumberText(c->value), c->text) << "value " << static_cast<double>(c->value);
  }
}

TEST(NumberText, SingleLayouts) {
  const SingleCase cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},  // not below zero, so no minus sign
      {4.0f, " 4"},
      {2.5f, " 2.5"},
      {-1.5f, "-1.5"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {1.0f / 3.0f, " .3333333"},
      {-2.0f / 3.0f, "-.6666667"},
      {0.1f, " .1"},
      {599.0f, " 599"},
      {12.5f, " 12.5"},
      {123.4567f, " 123.4567"},
      // Seven digits still fit plainly; an eighth moves to E notation.
      {1234567.0f, " 1234567"},
      {1000000.0f, " 1000000"},
      {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"},
      {-10000000.0f, "-1E+07"},
      // Small values: plain while the digits end within seven places of the point.
      {0.1234567f, " .1234567"},
      {0.0123456f, " .0123456"},
      {0.01234567f, " 1.234567E-02"},
      {1e-7f, " .0000001"},
      {1.2e-7f, " 1.2E-07"},
      {1e-8f, " 1E-08"},
      {-1e-8f, "-1E-08"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
  };
  ExpectTexts(std::begin(cases), std::end(cases));
}

TEST(NumberText, RoundsSevenDigitsHalvesUp) {
  const SingleCase cases[] = {
      // Exact halves at the eighth digit go up, whatever the parity of the seventh.
      {1234568.5f, " 1234569"},
      {1234567.5f, " 1234568"},
      {-1234568.5f, "-1234569"},
      {16777215.0f, " 1.677722E+07"},
      // Powers of ten lie just below as floats: rounding carries through every nine, gains a
      // digit and moves the point, and with it the layout.
      {0.01f, " .01"},             // 9.99999978E-03
      {1e-4f, " .0001"},           // 9.99999975E-05
      {1e-8f, " 1E-08"},           // 9.99999994E-09
      {1e-31f, " 1E-31"},          // 9.9999998E-32
      {1e11f, " 1E+11"},           // 99999997952
      {1e38f, " 1E+38"},           // 9.99999968E+37
      {1e-38f, " 9.999999E-39"},   // 9.99999935E-39 stays below the carry
      {999999.94f, " 999999.9"},   // 999999.9375
      {0.99999995f, " .9999999"},  // the float below 1 is 0.99999994
  };
  ExpectTexts(std::begin(cases), std::end(cases));
}

TEST(NumberText, NonFiniteValuesStillGiveText) {
  EXPECT_EQ(NumberText(std::numeric_limits<float>::infinity()), " Inf");
  EXPECT_EQ(NumberText(-std::numeric_limits<float>::infinity()), "-Inf");
  EXPECT_EQ(NumberText(std::numeric_limits<float>::quiet_NaN()), " NaN");
}

}  // namespace
