// Placeholder until the full number-to-text rule lands.
#include "platform/number_text.h"

#include <cstdio>

// A blank stands where a minus sign would: 4 gives " 4", 2.5 gives " 2.5" and -3 gives "-3".
std::string NumberText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%g", value < 0 ? "" : " ", value);
  return text;
}

std::string NumberText(int16_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%d", value < 0 ? "" : " ", value);
  return text;
}
