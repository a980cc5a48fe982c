// Placeholder until playback lands.
#include "playback/playback.h"

void ForwardPlayback(Program&) {}
void ReversePlayback(Program&) {}
