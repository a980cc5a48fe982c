#pragma once

// ALSA writes its complaints (no sound card, a missing configuration) straight to standard
// error, beside the program's screen. SDL loads ALSA itself, so it is reached the same way:
// loaded by name, its error handler replaced by one that says nothing. Without ALSA on the
// machine this does nothing; the program links no sound library of its own for it.
void QuietAlsaMessages();
