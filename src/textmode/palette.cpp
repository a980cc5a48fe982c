/*
 * Looks up a text colour; the mask drops the blink bit, so 20 gives colour 4.
 */
#include "textmode/palette.h"

namespace {

constexpr uint32_t kVgaColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace

uint32_t VgaColour(int index) {
  return kVgaColours[index & 15];
}
