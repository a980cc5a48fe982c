#!/bin/sh
# Fails when a file under src/ includes a header of a layer above its own, or a library's header
# outside the layers that use that library. Every way of naming a header counts: a path from
# src/, one relative to the including file ("../app/main_menu.h"), either in quotes or in angle
# brackets.
# The layers, bottom first; a folder may include its own headers and those of any folder before it.
LAYERS="system text sound sdl audio console terminal window song pages songfile playback editor app web"
# Library headers, and the layers that may include them.
LIBRARIES='
SDL.h SDL_*.h SDL2/*                          : sdl audio window
curses.h ncurses.h ncursesw/* ncurses/* term.h : terminal
X11/*                                         : window
zlib.h                                        : window
'
src=${1:-src}
cd "$src" 2>/dev/null || { echo "no folder $src"; exit 2; }
files=$(mktemp) || exit 2
trap 'rm -f "$files"' EXIT
find . -type f | sed 's|^\./||' | sort >"$files"
[ -s "$files" ] || { echo "no files under $src"; exit 2; }

awk -v layers="$LAYERS" -v libraries="$LIBRARIES" -v list="$files" '
function fail(message) { print message; failed = 1 }
# A path with its "." and ".." parts taken out; a leading "../" stays: it leaves src/.
function normal(path,    parts, n, i, out, depth, k) {
  n = split(path, parts, "/")
  depth = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == ".." && depth > 0 && out[depth] != "..") { depth--; continue }
    out[++depth] = parts[i]
  }
  path = ""
  for (k = 1; k <= depth; k++) path = path (k > 1 ? "/" : "") out[k]
  return path
}
function layer_of(path) { return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : "" }
function glob_regex(glob) {
  gsub(/\./, "\\.", glob)
  gsub(/\*/, ".*", glob)
  return "^" glob "$"
}
function check(file,    own, dir, line, text, quoted, name, here, from_src, target, other, r) {
  own = layer_of(file)
  dir = file
  sub(/\/[^\/]*$/, "", dir)
  if (own == "") { fail("src/" file " is in no layer"); return }
  if (!(own in rank)) {
    if (!(own in reported)) fail("src/" own " is not in the list of layers")
    reported[own] = 1
    return
  }
  while ((getline line < file) > 0) {
    if (line !~ /^[ \t]*#[ \t]*include/) continue
    text = line
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
    quoted = substr(text, 1, 1) == "\""
    if (!match(text, /^"[^"]*"/) && !match(text, /^<[^>]*>/)) {
      fail("src/" file " includes through a macro, which this check cannot follow: " line)
      continue
    }
    name = substr(text, 2, RLENGTH - 2)
    target = ""
    here = quoted ? normal(dir "/" name) : ""
    if (here in exists) target = here
    else if ((from_src = normal(name)) in exists) target = from_src
    else if (here == ".." || substr(here, 1, 3) == "../") {
      fail("src/" file " includes " name ", outside src")
      continue
    }
    if (target != "") {
      other = layer_of(target)
      if (!(other in rank) || rank[other] > rank[own]) {
        fail("src/" file " includes a header of " (other == "" ? "no layer" : other) ", above " own)
      }
      continue
    }
    for (r = 1; r <= rules; r++) {
      if (name ~ rule_regex[r] && index(rule_layers[r], " " own " ") == 0) {
        fail("src/" file " includes <" name ">, which only" rule_layers[r] "may")
        break
      }
    }
  }
  close(file)
}
BEGIN {
  count = split(layers, names, " ")
  for (i = 1; i <= count; i++) rank[names[i]] = i
  while ((getline line < list) > 0) {
    exists[line] = 1
    listed[++file_count] = line
  }
  close(list)
  rules = 0
  lines = split(libraries, library_lines, "\n")
  for (i = 1; i <= lines; i++) {
    if (split(library_lines[i], sides, ":") != 2) continue
    gsub(/^ +| +$/, "", sides[2])
    globs = split(sides[1], header_globs, " ")
    for (j = 1; j <= globs; j++) {
      rules++
      rule_regex[rules] = glob_regex(header_globs[j])
      rule_layers[rules] = " " sides[2] " "
    }
  }
  for (f = 1; f <= file_count; f++) check(listed[f])
  if (!failed) print "every include points down"
  exit failed
}
'
