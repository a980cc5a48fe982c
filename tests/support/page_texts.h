#pragma once

// The help and thanks pages as the user must see them, row by row, in code page 437 (0x84 is
// a-umlaut): what the unit and the end-to-end tests both hold the program to.

#include <string>
#include <vector>

inline const std::vector<std::string> kHelpRows = {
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

inline const std::vector<std::string> kCreditsRows = {
    "Itselleni - Ohjelman tekemisest\x84 :)",
    "",
    "Kurjolle - Ideoista ja bugi-ilmoituksista",
    "",
    "Kelpurille ja kaikille t\x84m\x84n ohjelman k\x84ytt\x84jille - Innostuksesta",
};
