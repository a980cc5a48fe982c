/*
 * Shows fixed pages of text, each an array of lines passed to ShowPage, which clears the screen,
 * prints the lines and waits for a key. A hex escape runs on through any hex digits after it, so a
 * text with a letter from a to f right after \x84 must be split into two literals.
 */
#include "pages/pages.h"

#include <cstddef>

#include "console/console.h"

namespace {

// Texts are code page 437: 0x84 is a with diaeresis.
constexpr const char* kHelpLines[] = {
    "N\x84pp\x84in   Vaikutus",
    "A-G ..... Soittaa nuotteja",
    "' ....... Korottaa nuottia puoli s\x84velaskelta",
    "L ....... Asettaa nuotin pituuden",
    "P ....... Tauko",
    "O ....... Asettaa oktaavin (buginen, kannattaa k\x84ytt\x84\x84 + ja -)",
    "+ ....... Suurentaa oktaavia yhdell\x84",
    "- ....... Pienent\x84\x84 oktaavia yhdell\x84",
    "R ....... Satunnainen nuotti",
    "T ....... Asettaa temmon",
    "Q ....... Soittaa kappaleen",
    "W ....... Soittaa kappaleen takaperin",
    ". ....... Pident\x84\x84 nuotin pituuden 1,5 kertaiseksi",
    "Backspace Pyyhkii soittolistaa",
};

constexpr const char* kCreditsLines[] = {
    "Itselleni - Ohjelman tekemisest\x84 :)",
    "",
    "Kurjolle - Ideoista ja bugi-ilmoituksista",
    "",
    "Kelpurille ja kaikille t\x84m\x84n ohjelman k\x84ytt\x84jille - Innostuksesta",
};

// Taking the array by reference lets N be deduced, so a page can gain or lose lines without a
// count to update. The key is dropped, and the last clear leaves the caller an empty screen.
template <std::size_t N>
void ShowPage(Console& console, const char* const (&lines)[N]) {
  console.ClearScreen();
  for (const char* line : lines) console.PrintLine(line);
  console.WaitForKey();
  console.ClearScreen();
}

}  // namespace

void HelpScreen(Console& console) {
  ShowPage(console, kHelpLines);
}

void CreditsScreen(Console& console) {
  ShowPage(console, kCreditsLines);
}
