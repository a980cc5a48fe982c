/*
 * Parses a PSF font held in memory, choosing version 1 or 2 by its magic bytes. Either way the
 * header fields are filled in first, since the bitmap copy takes its size from them, and the
 * Unicode table, if there is one, is read from where the bitmaps end. Both table readers walk
 * entries in glyph order, a separator moving on to the next glyph. Anything malformed that is
 * detected goes through Fail as std::runtime_error.
 */
#include "textmode/psf_font.h"

#include <stdexcept>

namespace {

constexpr uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr uint8_t kPsf1Has512 = 0x01;
constexpr uint8_t kPsf1HasTable = 0x02;
constexpr uint8_t kPsf1HasSequences = 0x04;
constexpr uint16_t kPsf1Separator = 0xFFFF;
constexpr uint16_t kPsf1SequenceStart = 0xFFFE;

constexpr uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr uint8_t kPsf2Separator = 0xFF;
constexpr uint8_t kPsf2SequenceStart = 0xFE;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("console font: " + what);
}

// Puts the lowest byte first whatever the machine's own byte order: 20 00 00 00 in hex gives 32.
// The caller must have checked that four bytes are there.
uint32_t Le32(std::string_view data, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(data[at + i]);
  return value;
}

bool StartsWith(std::string_view data, const uint8_t* magic, size_t length) {
  if (data.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<uint8_t>(data[i]) != magic[i]) return false;
  }
  return true;
}

void TakeBitmaps(PsfFont& font, std::string_view data, size_t at) {
  const size_t size = static_cast<size_t>(font.glyph_count) * font.height * font.bytes_per_row;
  // The offset is compared before the subtraction, which is unsigned and would wrap round to a
  // huge size if `at` lay past the end. Zero dimensions and a zero glyph count are refused here
  // for both versions.
  if (font.width < 1 || font.height < 1 || font.glyph_count < 1 || at > data.size() ||
      data.size() - at < size) {
    Fail("bitmaps cut short");
  }
  font.bitmaps.assign(data.begin() + at, data.begin() + at + size);
}

// Only the first character of each entry counts; sequences (a letter and its accent) are skipped.
void ReadPsf1Table(PsfFont& font, std::string_view table) {
  int glyph = 0;
  bool in_sequence = false;
  // Values are two bytes, low byte first; an odd byte left at the end is ignored, and so are
  // entries beyond the last glyph.
  for (size_t at = 0; at + 1 < table.size() && glyph < font.glyph_count; at += 2) {
    const uint16_t value = static_cast<uint16_t>(static_cast<uint8_t>(table[at]) |
                                                 static_cast<uint8_t>(table[at + 1]) << 8);
    if (value == kPsf1Separator) {
      ++glyph;
      in_sequence = false;
    } else if (value == kPsf1SequenceStart) {
      in_sequence = true;
    } else if (!in_sequence) {
      // emplace keeps an existing entry, so a character listed for several glyphs stays with the
      // first of them.
      font.unicode.emplace(value, glyph);
    }
  }
}

void ReadPsf2Table(PsfFont& font, std::string_view table) {
  int glyph = 0;
  bool in_sequence = false;
  size_t at = 0;
  while (at < table.size() && glyph < font.glyph_count) {
    const auto lead = static_cast<uint8_t>(table[at]);
    // The markers 0xFF and 0xFE never occur in valid UTF-8, so they can be tested before the bytes
    // are decoded as a character.
    if (lead == kPsf2Separator) {
      ++glyph;
      in_sequence = false;
      ++at;
      continue;
    }
    if (lead == kPsf2SequenceStart) {
      in_sequence = true;
      ++at;
      continue;
    }
    // A continuation byte (0x80-0xBF) in the lead position gives length 0, which must fail: the
    // loop would otherwise never advance.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > table.size()) Fail("broken Unicode table");
    // The mask keeps the lead byte's payload bits. For E2 94 80 the length is 3 and the mask 0x0F,
    // leaving 2; the two following bytes add six bits each, giving 0x2500.
    char32_t code_point = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
      code_point = code_point << 6 | (static_cast<uint8_t>(table[at + i]) & 0x3F);
    }
    if (!in_sequence) font.unicode.emplace(code_point, glyph);
    at += length;
  }
}

}  // namespace

PsfFont ParsePsfFont(std::string_view data) {
  PsfFont font;
  if (StartsWith(data, kPsf1Magic, 2)) {
    if (data.size() < 4) Fail("header cut short");
    const auto mode = static_cast<uint8_t>(data[2]);
    font.width = 8;
    font.height = static_cast<uint8_t>(data[3]);
    font.bytes_per_row = 1;
    // Version 1 stores no glyph count or width: a mode bit chooses between 512 and 256 glyphs, and
    // the width is always 8.
    font.glyph_count = (mode & kPsf1Has512) ? 512 : 256;
    TakeBitmaps(font, data, 4);
    if (mode & (kPsf1HasTable | kPsf1HasSequences)) {
      ReadPsf1Table(font, data.substr(4 + font.bitmaps.size()));
    }
    return font;
  }
  if (StartsWith(data, kPsf2Magic, 4)) {
    if (data.size() < 32) Fail("header cut short");
    const uint32_t header_size = Le32(data, 8);
    const uint32_t flags = Le32(data, 12);
    const uint32_t count = Le32(data, 16);
    const uint32_t glyph_size = Le32(data, 20);
    const uint32_t height = Le32(data, 24);
    const uint32_t width = Le32(data, 28);
    // These limits keep the later casts to int and the bitmap size calculation from overflowing,
    // and make the header size a valid offset into the data.
    if (count > 65536 || height > 64 || width > 64 || header_size > data.size()) {
      Fail("implausible header");
    }
    font.width = static_cast<int>(width);
    font.height = static_cast<int>(height);
    // Rows are padded to whole bytes, so a width of 9 takes 2 bytes.
    font.bytes_per_row = (font.width + 7) / 8;
    font.glyph_count = static_cast<int>(count);
    if (glyph_size != static_cast<uint32_t>(font.bytes_per_row * font.height)) {
      Fail("glyph size does not match its width and height");
    }
    // The bitmaps start where the header says it ends, which may be beyond the 32 bytes read here.
    TakeBitmaps(font, data, header_size);
    if (flags & kPsf2HasTable) ReadPsf2Table(font, data.substr(header_size + font.bitmaps.size()));
    return font;
  }
  Fail("not a PSF font");
}
