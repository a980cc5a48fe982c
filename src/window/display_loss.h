#pragma once

// A window whose display goes away (the X server ends, the window manager kills the connection,
// another client destroys the window) ends the program as a hang-up of its terminal does: the
// song is rescued, the line naming the rescue file is written, and the status is that of SIGHUP.
// Xlib's own answer, exit(1), would lose the song without a word.

// Installs the answer in the Xlib that SDL's video loaded into the process; does nothing when
// none is loaded (SDL on another video driver).
void EndAsHangUpWhenDisplayLost();
