#pragma once

struct Program;

// Plays the song from its first cell to its last, over and over, with a red highlight on the cell
// just sent, until a key is read (and used up).
void ForwardPlayback(Program& program);
// The same backwards, octave steps swapped, starting in the octave the song ends in.
void ReversePlayback(Program& program);
