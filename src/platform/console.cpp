// Placeholder until the console lands.
#include "platform/console.h"

// The terminal is held by reference, so it must outlive the console.
Console::Console(Terminal& terminal) : terminal_(terminal) {}
void Console::SetScreenSize(int, int) {}
void Console::SetForeground(int colour) { foreground_ = colour; }
// Positions count from 1, as the starting values do. They are stored unchecked, and CursorRow and
// CursorColumn give them back.
void Console::MoveCursor(int row, int column) { row_ = row; column_ = column; }
void Console::ClearScreen() {}
void Console::PrintText(std::string_view, bool) {}
std::string Console::PollKey() { return {}; }
void Console::WaitKeyPress() {}
std::string Console::InputText(std::string_view) { return {}; }
float Console::InputNumber(std::string_view) { return 0; }
std::string Console::WaitForKey() { return {}; }
void Console::WaitWhileIdle() {}
void Console::Beep() {}
