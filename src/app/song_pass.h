#pragma once

// One pass of a song outside the full-screen program, sent to the player just as the playback
// loops send it, and so sounding as every pass of the loop after the first does.

#include <functional>
#include <string>
#include <vector>

#include "playback/pass_strings.h"

class MusicPlayer;

// The cell (0 for the opening settings) whose string the player refused, with the error number.
struct PassRefused {
  int cell;
  std::string text;
  int16_t number;
};

// The pass of the song in the editor's cells, forwards or backwards.
std::vector<PassString> SongPass(const std::string& song, bool reverse);

// The settings the player holds when a pass of the loop begins: those the editor starts with,
// then whatever the pass before left (an articulation, a default length, the header's tempo).
// Found by a trial pass on a clock of its own, which also finds a refused string (PassRefused)
// before anything is written or sounded.
std::string LoopStartSettings(const std::vector<PassString>& pass);

// Sends `settings`, then the pass; `after_each` runs after each string has been sent. Throws
// PassRefused.
void PlayPass(MusicPlayer& player, const std::string& settings, const std::vector<PassString>& pass,
              const std::function<void(const PassString&)>& after_each = {});
