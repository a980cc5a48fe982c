/*
 * Answers from the one table kSongFileKinds, so a row added there reaches the lookups and the text
 * alike. The pointers given out point into that table and stay valid for the whole run.
 */
#include "songfile/file_kinds.h"

const SongFileKind* SongFileKindOf(std::string_view ending) {
  for (const SongFileKind& kind : kSongFileKinds) {
    if (kind.ending == ending) return &kind;
  }
  return nullptr;
}

const SongFileKind* SongFileKindOfMenuKey(char key) {
  for (const SongFileKind& kind : kSongFileKinds) {
    if (kind.menu_key == key) return &kind;
  }
  return nullptr;
}

std::string CommandLineEndings() {
  std::string endings;
  std::string last;
  for (const SongFileKind& kind : kSongFileKinds) {
    if (!kind.on_command_line) continue;
    // Each ending waits in last until another follows, so the final one can be joined with "or":
    // ".mus, .txt" is built when .bas is left.
    if (!last.empty()) endings += endings.empty() ? last : ", " + last;
    last = kind.ending;
  }
  return endings.empty() ? last : endings + " or " + last;
}
