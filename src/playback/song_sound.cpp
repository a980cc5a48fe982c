/*
 * Scans the song's text for one such letter, in either case; an empty song has none.
 */
#include "playback/song_sound.h"

bool CanSound(std::string_view song) {
  return song.find_first_of("ABCDEFGNPabcdefgnp") != std::string_view::npos;
}
