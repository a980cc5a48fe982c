// Placeholder until the terminal back end lands.
#include "platform/ncurses_terminal.h"

struct NcursesTerminal::State {};
NcursesTerminal::NcursesTerminal() = default;
NcursesTerminal::~NcursesTerminal() = default;
void NcursesTerminal::Present(const Framebuffer&, int, int, bool) {}
void NcursesTerminal::PresentSizeNotice(TerminalSize, TerminalSize) {}
InputEvent NcursesTerminal::ReadEvent(int) { return {}; }
// The fixed answer equals the 80 x 50 that Console::SetScreenSize is described as needing, so it
// counts as large enough.
TerminalSize NcursesTerminal::Size() { return {80, 50}; }
void NcursesTerminal::RequestSize(TerminalSize) {}
void NcursesTerminal::Beep() {}
