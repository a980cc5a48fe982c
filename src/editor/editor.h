#pragma once

struct Program;

// The composing screen. Never returns: the program ends from its end keys (ProgramEnd) or
// through the error trap.
[[noreturn]] void Editor(Program& program);
