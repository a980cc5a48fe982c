#pragma once

// The editor commands that add or change a note: each sends its music string to the player
// before it changes the song, so a string the player refuses leaves the song as it was.

struct Program;

// A note key; `letter` is "A" to "G" in either case.
void PlayNote(Program& program, char letter);
void PlayPause(Program& program);
// Asks whether to step the octave too (K answers yes), then adds a note of a random letter.
void RandomNote(Program& program);
void Sharpen(Program& program);
void Dot(Program& program);
// Takes the last cell away unless only the header is left; an octave step is undone at the
// player and in CurrentOctave, nothing else is.
void DropLastCell(Program& program);
