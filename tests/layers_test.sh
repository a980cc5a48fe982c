#!/bin/sh
# The layering check against small source trees: one that keeps every rule in each way a header
# can be named, which it must accept, and the same tree with one bad file added, per case, which
# it must refuse, naming the file.
check=${1:?usage: layers_test.sh path/to/layers.sh}
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
status=0

# The good tree's table of layers: a graph, not a line (terminal and window both over console,
# neither using the other).
good_table() {
  cat >"$1/layers.txt" <<'TABLE'
# layer | uses | built for | the page leaves out
system   |                       | program page | futex.cpp
text     | system                | program |
sdl      | system                | program |
audio    | sdl                   | program |
console  | text                  | program |
terminal | console               | program |
window   | console sdl           | program |
song     | console               | program |
editor   | song                  | program |
app      | editor terminal window audio | program |
TABLE
}

# FILE|LINE: the good tree, one line per file.
good_tree() {
  root=$1
  mkdir -p "$root"
  good_table "$root"
  while IFS='|' read -r tree_file tree_line; do
    mkdir -p "$root/$(dirname "$tree_file")"
    printf '%s\n' "$tree_line" >>"$root/$tree_file"
  done <<'TREE'
system/clock.h|#pragma once
system/futex.cpp|#include "system/clock.h"
text/text.h|#include "system/clock.h"
text/text.cpp|#include "text.h"
text/text.cpp|#include "../system/clock.h"
sdl/sdl_library.h|#include <SDL.h>
audio/sdl_tone_output.cpp|#include "sdl/sdl_library.h"
audio/sdl_tone_output.cpp|#include <SDL_audio.h>
console/console.h|#  include "text/text.h"
terminal/terminfo.cpp|#include <curses.h>
terminal/terminfo.cpp|#include <term.h>
terminal/terminfo.h|#pragma once
audio/sdl_tone_output.h|#include "sdl/sdl_library.h"
text/deep/words.h|#include "text/text.h"
window/key_map.h|#include <SDL2/SDL_keycode.h>
window/display.cpp|#include <X11/Xlib.h>
window/png_file.cpp|#include <zlib.h>
app/main_menu.h|#include <string>
app/main.cpp|#include "app/main_menu.h"
app/main.cpp|#include <app/main_menu.h>
app/main.cpp|#include "../window/key_map.h"
app/main.cpp|#include "text/../console/console.h"
app/main.cpp|/* the menu */ #include "song/song.h"
song/song.h|#include "console/console.h" // the screen
editor/editor.h|#include "song/song.h"
editor/editor.cpp|#include "editor.h"
editor/editor.cpp|#define TEXT "#include \"app/main_menu.h\" in a string is no include"
editor/editor.cpp|// #include "app/main_menu.h" in a comment is none either
TREE
}

run_check() {
  output=$(sh "$check" "$1" 2>&1)
}

good_tree "$work/good"
if ! run_check "$work/good"; then
  echo "FAIL: the good tree was refused: $output"; status=1
fi

# NAME|FILE|LINE: the bad file each case adds to the good tree.
case_number=0
while IFS='|' read -r name file line; do
  case_number=$((case_number + 1))
  root="$work/bad$case_number"
  good_tree "$root"
  mkdir -p "$root/$(dirname "$file")"
  printf '%s\n' "$line" >>"$root/$file"
  if run_check "$root"; then
    echo "FAIL: $name: accepted"; status=1
  elif ! printf '%s\n' "$output" | grep -qF "src/$(dirname "$file")"; then
    echo "FAIL: $name: refused without naming src/$(dirname "$file"): $output"; status=1
  fi
done <<'CASES'
a path from src/ to a layer above|text/bad.h|#include "app/main_menu.h"
a path relative to the file|text/bad.h|#include "../app/main_menu.h"
a relative path from a nested folder|text/deep/bad.h|#include "../../app/main_menu.h"
a path with a detour|text/bad.h|#include "text/../app/main_menu.h"
angle brackets around a project path|song/bad.cpp|#include <app/main_menu.h>
spaces in the directive|console/bad.h|  #  include   "app/main_menu.h"
a path out of src|text/bad.h|#include "../../tests/support/fake.h"
an include through a macro|text/bad.h|#include HEADER
SDL below its layer|text/bad.h|#include <SDL.h>
SDL through its folder|console/bad.h|#include <SDL2/SDL_keycode.h>
SDL in quotes|song/bad.cpp|#include "SDL.h"
SDL above the layers that use it|app/bad.cpp|#include <SDL_video.h>
terminfo outside the terminal|window/bad.cpp|#include <term.h>
curses outside the terminal|console/bad.cpp|#include <ncurses.h>
X11 outside the window|audio/bad.cpp|#include <X11/Xlib.h>
zlib outside the window|songfile/bad.cpp|#include <zlib.h>
a folder that is no layer|misc/bad.h|#pragma once
a layer beside its own, not used|terminal/bad.cpp|#include "window/key_map.h"
a layer the graph does not reach|editor/bad.cpp|#include "terminal/terminfo.h"
a lower layer reaching sideways|song/bad.cpp|#include "audio/sdl_tone_output.h"
a layer another uses, not this one|console/bad.h|#include "sdl/sdl_library.h"
a comment before the directive|text/bad.h|/**/ #include "app/main_menu.h"
a comment inside the directive|text/bad.h|#/**/include "app/main_menu.h"
a comment after the hash, with spaces|text/bad.h|  # /* x */ include "app/main_menu.h"
the digraph of the hash|text/bad.h|%:include "app/main_menu.h"
the digraph with spaces|text/bad.h| %: include <app/main_menu.h>
an import|text/bad.h|#import "system/clock.h"
the next include of a name|text/bad.h|#include_next <string>
a bare name an include folder finds|text/bad.h|#include "main_menu.h"
a bare name in angle brackets|app/bad.cpp|#include <main_menu.h>
a short path an include folder finds|song/bad.cpp|#include "deep/words.h"
CASES

# Bad trees a single line cannot make: NAME|FOLDER|WHAT, WHAT run in the tree's root.
while IFS='|' read -r name folder what; do
  case_number=$((case_number + 1))
  root="$work/bad$case_number"
  good_tree "$root"
  (cd "$root" && eval "$what")
  if run_check "$root"; then
    echo "FAIL: $name: accepted"; status=1
  elif ! printf '%s\n' "$output" | grep -qF "src/$folder"; then
    echo "FAIL: $name: refused without naming src/$folder: $output"; status=1
  fi
done <<'CASES'
a directive continued over lines|text|printf '#inc\\\nlude "app/main_menu.h"\n' >text/bad.h
a hash continued over lines|text|printf '#\\\ninclude "app/main_menu.h"\n' >text/bad.h
a comment over lines before it|text|printf '/* one\n two */ #include "app/main_menu.h"\n' >text/bad.h
a symbolic link to a file|text|ln -s ../app/main_menu.h text/menu.h
a symbolic link to a folder|text|ln -s ../app text/up
a file the page leaves out that is not there|layers.txt|rm system/futex.cpp
a layer with no folder|layers.txt|printf 'sound | system | program |\n' >>layers.txt
a layer that uses one declared after it|layers.txt|printf 'text2 | song | program |\n' >>layers.txt && sed -i '/^song /d' layers.txt && printf 'song | console | program |\n' >>layers.txt
CASES

# A file straight in src/ belongs to no layer.
root="$work/loose"
good_tree "$root"
echo '#include "app/main_menu.h"' >"$root/loose.h"
if run_check "$root"; then
  echo "FAIL: a file outside every layer: accepted"; status=1
fi

[ $status -eq 0 ] && echo "every bad tree refused, the good one accepted"
exit $status
