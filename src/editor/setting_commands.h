#pragma once

// The editor commands that change how later notes sound: note length, absolute octave, tempo and
// the one-step octave changes.

struct Program;

void SetNoteLength(Program& program);
void SetOctave(Program& program);
void SetTempo(Program& program);
void OctaveUp(Program& program);
void OctaveDown(Program& program);
