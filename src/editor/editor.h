#pragma once

#include <string>

struct Program;

// What the editor sends the player as it starts: foreground music and the start settings.
std::string EditorStartSettings();

// The composing screen. Never returns: the program ends from its end keys (ProgramEnd) or
// through the error trap.
[[noreturn]] void Editor(Program& program);

// The two halves of Editor, for a start with a song already in place of the new one: the
// player's and the editor's settings and a new song; then the loop of keys.
void StartEditor(Program& program);
[[noreturn]] void EditorLoop(Program& program);
