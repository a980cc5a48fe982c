#pragma once

class Console;

// The editor's key help; from the main menu and the editor. Returns after any key.
void HelpScreen(Console& console);
// The thanks page; from the main menu. Returns after any key.
void CreditsScreen(Console& console);
