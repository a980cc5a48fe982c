// Placeholder until the editor lands.
#include "editor/editor.h"

#include "platform/basic_error.h"

void Editor(Program&) { throw ProgramEnd{0}; }
