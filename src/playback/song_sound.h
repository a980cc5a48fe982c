#pragma once

#include <string_view>

// False when no cell of the song can queue a sound part: only notes, pauses and N commands do.
// Such a song draws the same frames every pass and never waits for the player.
bool CanSound(std::string_view song);
