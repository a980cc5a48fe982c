/*
 * Turns a song into the strings of one pass, plays them through a player, and works out the
 * settings in force when a loop's pass begins. LoopStartSettings makes a trial run of PlayPass on
 * a local queue and clock; the text it returns can be given to PlayPass as the settings for the
 * real run.
 */
#include "app/song_pass.h"

#include "editor/editor.h"
#include "song/song_string.h"
#include "sound/music_player.h"
#include "sound/timeline_tone_output.h"
#include "sound/tone_queue.h"
#include "text/basic_error.h"

namespace {

// A music string that puts a player in `state`; it queues nothing.
std::string SettingsText(const PlayerState& state) {
  using Articulation = PlayerState::Articulation;
  // For example, foreground, legato, octave 3, length 8 and tempo 120 give "MF ML O3 L8 T120".
  std::string text = state.mode == PlayerState::Mode::Foreground ? "MF" : "MB";
  text += state.articulation == Articulation::Normal   ? " MN"
          : state.articulation == Articulation::Legato ? " ML"
                                                       : " MS";
  text += " O" + std::to_string(state.octave);
  text += " L" + std::to_string(state.default_length);
  text += " T" + std::to_string(state.tempo);
  return text;
}

}  // namespace

std::vector<PassString> SongPass(const std::string& song, bool reverse) {
  return PassStrings(song, kCellWidth,
                     reverse ? PassDirection::Backwards : PassDirection::Forwards);
}

std::string LoopStartSettings(const std::vector<PassString>& pass) {
  ToneQueue queue;
  TimelineToneOutput clock(queue);
  MusicPlayer player(queue, clock);
  PlayPass(player, EditorStartSettings(), pass);
  // Read only after the whole pass, so a later change in the song overrides an earlier one.
  return SettingsText(player.State());
}

void PlayPass(MusicPlayer& player, const std::string& settings, const std::vector<PassString>& pass,
              const std::function<void(const PassString&)>& after_each) {
  const MusicPlayer::TextRun run(player);
  player.PlayMusicString(settings);
  for (const PassString& string : pass) {
    try {
      player.PlayMusicString(string.text);
    } catch (const BasicError& error) {
      // The first refusal ends the pass: strings before it have already been sent, and after_each
      // does not run for the refused one.
      throw PassRefused{string.cell, string.text, error.number};
    }
    if (after_each) after_each(string);
  }
}
