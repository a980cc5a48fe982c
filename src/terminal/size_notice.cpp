/*
 * Builds the text shown while the window is too small. SizeNoticeLines words the same facts three
 * ways, longest first, wraps each to the window's width and returns the first that fits its rows,
 * adding the offer of the separate window when a row is left over. Lengths are counted in bytes,
 * which equal columns because code page 437 has one byte per character.
 */
#include "terminal/size_notice.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

// The words of a text in lines of at most `width` columns; a word longer than that is cut.
std::vector<std::string> Wrap(std::string_view text, int width) {
  std::vector<std::string> lines(1);
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    while (!word.empty()) {
      std::string& line = lines.back();
      // One column is kept for the space before the word unless the line is empty. Only an empty
      // line takes part of a word: at width 3, "80x25" becomes "80x" and "25".
      const int room = width - static_cast<int>(line.size()) - (line.empty() ? 0 : 1);
      if (static_cast<int>(word.size()) <= room || (line.empty() && room > 0)) {
        const size_t taken = std::min(static_cast<size_t>(room), word.size());
        if (!line.empty()) line += ' ';
        line += word.substr(0, taken);
        word.remove_prefix(taken);
      } else {
        lines.emplace_back();
      }
    }
  }
  return lines;
}

std::string Size(TerminalSize size, std::string_view between) {
  return std::to_string(size.columns) + std::string(between) + std::to_string(size.rows);
}

// The offer of the window, in the longest form that fits one line.
std::optional<std::string> WindowOffer(int width) {
  for (const std::string_view offer :
       {"lurutin --window n\x84ytt\x84\x84 ruudun omassa ikkunassa.", "lurutin --window"}) {
    if (static_cast<int>(offer.size()) <= width) return std::string(offer);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> SizeNoticeLines(TerminalSize needed, TerminalSize found,
                                         TerminalSize window, bool offer_window) {
  const std::string wordings[] = {
      "Ikkuna on liian pieni: tarvitaan " + Size(needed, " x ") + " merkki\x84, nyt " +
          Size(found, " x ") + ". Suurenna ikkunaa tai lopeta Esc-n\x84pp\x84imell\x84.",
      "Tarvitaan " + Size(needed, " x ") + ", nyt " + Size(found, " x ") + ". Esc lopettaa.",
      Size(needed, "x") + " " + Size(found, "x") + " Esc",
  };
  // At width 0 an empty line would have no room and Wrap would add lines forever.
  const int width = std::max(window.columns, 1);
  for (const std::string& wording : wordings) {
    std::vector<std::string> lines = Wrap(wording, width);
    if (static_cast<int>(lines.size()) > window.rows) continue;
    // Strictly fewer, so that the offer still has a row.
    if (offer_window && static_cast<int>(lines.size()) < window.rows) {
      if (std::optional<std::string> offer = WindowOffer(width)) lines.push_back(*offer);
    }
    return lines;
  }
  return Wrap(wordings[2], width);
}
