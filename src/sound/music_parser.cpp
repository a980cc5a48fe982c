/*
 * Cuts a music string into commands, one per call of Next, with a single read position that only
 * moves forward. Peek skips blanks and folds case but leaves the character it returns unread; the
 * other readers look through it and then step past what they accept. Numbers are checked against
 * their ranges here, while the effect of a command is left to the caller.
 */
#include "sound/music_parser.h"

#include "text/basic_error.h"

namespace {

constexpr int kMaxDigits = 5;
constexpr int kMaxLength = 64;
constexpr int kMaxOctave = 6;
constexpr int kMaxNoteNumber = 84;
constexpr int kMinTempo = 32;
constexpr int kMaxTempo = 255;

bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// Semitones of C D E F G A B.
constexpr int kLetterSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // indexed from A

}  // namespace

int MusicParser::Peek() {
  while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) {
    ++position_;
  }
  if (position_ == text_.size()) return -1;
  // Through unsigned char, so that a byte such as 0xFF becomes 255 and is not taken for the -1
  // that marks the end.
  const unsigned char c = static_cast<unsigned char>(text_[position_]);
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

bool MusicParser::Accept(char c) {
  if (Peek() != c) return false;
  ++position_;
  return true;
}

int MusicParser::ReadDigits() {
  if (!IsDigit(Peek())) RaiseError(kIllegalFunctionCall);
  int value = 0;
  for (int digits = 0; IsDigit(Peek()); ++digits) {
    // Leading zeros count too, so 000064 fails at its sixth digit. The limit also keeps the value
    // at 99999 or less, so it cannot overflow.
    if (digits == kMaxDigits) RaiseError(kIllegalFunctionCall);
    // Peek has just moved the position onto this digit, past any blanks: "1 2" reads as 12.
    value = value * 10 + (text_[position_++] - '0');
  }
  return value;
}

int MusicParser::ReadNumber(int min, int max) {
  bool negative = false;
  for (int c = Peek(); c == '+' || c == '-'; c = Peek()) {
    // Each minus flips the sign, so "--5" is 5. A negative zero still passes as 0.
    negative = negative != (c == '-');
    ++position_;
  }
  const int value = ReadDigits();
  if ((negative && value != 0) || value < min || value > max) RaiseError(kIllegalFunctionCall);
  return value;
}

// A written 0 and a missing length both give 0. A ';' in place of the length ends it, so in "C;8"
// the 8 is left for Next, which raises the error.
int MusicParser::ReadNoteLength() {
  // A ';' may stand in place of the length.
  if (Accept(';') || !IsDigit(Peek())) return 0;
  const int length = ReadDigits();
  if (length > kMaxLength) RaiseError(kIllegalFunctionCall);
  Accept(';');
  return length;
}

int MusicParser::ReadDots() {
  int dots = 0;
  while (Accept('.')) ++dots;
  return dots;
}

MusicCommand MusicParser::ReadNote(int semitone) {
  const int c = Peek();
  if (c == '#' || c == '+' || c == '-') {
    ++position_;
    // An accidental never leaves the octave: no C flat, F flat, E sharp or B sharp.
    const bool sharp = c != '-';
    if (sharp ? (semitone == 4 || semitone == 11) : (semitone == 0 || semitone == 5)) {
      RaiseError(kIllegalFunctionCall);
    }
    semitone += sharp ? 1 : -1;
  }
  MusicCommand note{MusicCommand::Kind::Note, semitone};
  note.length = ReadNoteLength();
  note.dots = ReadDots();
  return note;
}

MusicCommand MusicParser::ReadMode() {
  using Kind = MusicCommand::Kind;
  std::optional<Kind> kind;
  switch (Peek()) {
    case 'F':
      kind = Kind::Foreground;
      break;
    case 'B':
      kind = Kind::Background;
      break;
    case 'N':
      kind = Kind::Normal;
      break;
    case 'L':
      kind = Kind::Legato;
      break;
    case 'S':
      kind = Kind::Staccato;
      break;
    default:
      RaiseError(kIllegalFunctionCall);
  }
  ++position_;
  return {*kind};
}

std::optional<MusicCommand> MusicParser::Next() {
  using Kind = MusicCommand::Kind;
  const int c = Peek();
  if (c == -1) return std::nullopt;
  // The command letter is taken before the dispatch, so each reader starts just after it.
  ++position_;
  if (c >= 'A' && c <= 'G') return ReadNote(kLetterSemitone[c - 'A']);
  switch (c) {
    case 'N': {
      // The number takes every digit after it, so the note's own length needs a ';' first.
      MusicCommand note{Kind::NoteNumber, ReadNumber(0, kMaxNoteNumber)};
      // "N40;8" is note 40 with length 8, while "N408" is the number 408 and out of range.
      if (Accept(';')) note.length = ReadNoteLength();
      note.dots = ReadDots();
      return note;
    }
    case 'P': {
      MusicCommand rest{Kind::Rest, ReadNumber(0, kMaxLength)};
      Accept(';');
      rest.dots = ReadDots();
      return rest;
    }
    case '<':
      return MusicCommand{Kind::OctaveDown};
    case '>':
      return MusicCommand{Kind::OctaveUp};
    case 'M':
      return ReadMode();
    case 'O':
      return ReadSetting(Kind::Octave, 0, kMaxOctave);
    case 'L':
      return ReadSetting(Kind::Length, 1, kMaxLength);
    case 'T':
      return ReadSetting(Kind::Tempo, kMinTempo, kMaxTempo);
    default:
      RaiseError(kIllegalFunctionCall);
  }
}

MusicCommand MusicParser::ReadSetting(MusicCommand::Kind kind, int min, int max) {
  MusicCommand setting{kind, ReadNumber(min, max)};
  Accept(';');
  return setting;
}
