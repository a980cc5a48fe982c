#pragma once

// Reads a music string one command at a time, left to right. Blanks and tabs are skipped
// wherever they stand, letters in either case. A command that cannot be read, or whose number is
// out of range, raises error 5 when it is reached, so the commands before it can take effect.

#include <cstddef>
#include <optional>
#include <string_view>

struct MusicCommand {
  enum class Kind {
    Note,        // value: semitone in the current octave
    NoteNumber,  // value: 1 to 84 over the whole range, 0 for a rest
    Rest,        // value: the rest's length, 0 for none
    Octave,      // value: 0 to 6
    OctaveDown,
    OctaveUp,
    Length,  // value: 1 to 64
    Tempo,   // value: 32 to 255
    Foreground,
    Background,
    Normal,
    Legato,
    Staccato,
  };
  Kind kind;
  int value = 0;
  int length = 0;  // a note's own length; 0 for the default length
  int dots = 0;
};

class MusicParser {
 public:
  explicit MusicParser(std::string_view text) : text_(text) {}

  // The next command, or nothing at the end of the text.
  std::optional<MusicCommand> Next();

 private:
  int Peek();  // the next character that is not a blank, upper-cased; -1 at the end
  bool Accept(char c);
  int ReadNumber(int min, int max);  // signs, then digits; error 5 outside min..max
  int ReadDigits();                  // at least one digit, at most five
  int ReadNoteLength();              // 0 when there is none
  int ReadDots();
  MusicCommand ReadNote(int semitone);
  MusicCommand ReadMode();
  MusicCommand ReadSetting(MusicCommand::Kind kind, int min, int max);  // "O", "L" or "T"

  std::string_view text_;
  size_t position_ = 0;
};
