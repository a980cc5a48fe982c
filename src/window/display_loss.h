#pragma once

// A window whose display goes away (the X server ends, the window manager kills the connection,
// another client destroys the window) ends the program as a hang-up of its terminal does: the
// song is rescued, the line naming the rescue file is written, and the status is that of SIGHUP.
// Xlib's own answer, exit(1), would lose the song without a word.

// Installs the answer in the Xlib that SDL loaded into the process; does nothing when none is
// loaded. Installed before SDL's video starts as well, SDL keeps it as the handler it restores.
void EndAsHangUpWhenDisplayLost();

// From now on a refused request is only the last of SDL's own wake-ups reaching a window that is
// being closed, and is ignored: the program ends as it was ending.
void IgnoreRefusedRequests();
