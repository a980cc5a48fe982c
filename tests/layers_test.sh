#!/bin/sh
# The layering check against small source trees: one that keeps every rule in each way a header
# can be named, which it must accept, and the same tree with one bad file added, per case, which
# it must refuse, naming the file.
check=${1:?usage: layers_test.sh path/to/layers.sh}
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
status=0

# FILE|LINE: the good tree, one line per file.
good_tree() {
  root=$1
  while IFS='|' read -r tree_file tree_line; do
    mkdir -p "$root/$(dirname "$tree_file")"
    printf '%s\n' "$tree_line" >>"$root/$tree_file"
  done <<'TREE'
system/clock.h|#pragma once
text/text.h|#include "system/clock.h"
text/text.cpp|#include "text.h"
text/text.cpp|#include "../system/clock.h"
sdl/sdl_library.h|#include <SDL.h>
audio/sdl_tone_output.cpp|#include "sdl/sdl_library.h"
audio/sdl_tone_output.cpp|#include <SDL_audio.h>
console/console.h|#  include "text/text.h"
terminal/terminfo.cpp|#include <curses.h>
terminal/terminfo.cpp|#include <term.h>
window/key_map.h|#include <SDL2/SDL_keycode.h>
window/display.cpp|#include <X11/Xlib.h>
window/png_file.cpp|#include <zlib.h>
app/main_menu.h|#include <string>
app/main.cpp|#include "app/main_menu.h"
app/main.cpp|#include <app/main_menu.h>
app/main.cpp|#include "../window/key_map.h"
app/main.cpp|#include "text/../console/console.h"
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
