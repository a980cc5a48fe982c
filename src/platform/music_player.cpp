// Placeholder until the player lands.
#include "platform/music_player.h"

MusicPlayer::MusicPlayer(ToneQueue& queue, ToneOutput& output) : queue_(queue), output_(output) {}
void MusicPlayer::PlayMusicString(std::string_view) {}
