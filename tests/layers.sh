#!/bin/sh
# Fails when a file under src/ includes a header of a layer its own does not use, or a library's
# header outside the layers that use that library. The layers and what each uses come from
# src/layers.txt, the table the builds read too; a layer may include its own headers and those of
# the layers it uses, and of theirs in turn. Every way the compiler takes a header counts: a path
# from src/ or relative to the including file, in quotes or in angle brackets, the directive
# spelled with comments or a digraph or continued over lines; #import and #include_next are
# refused, as are symbolic links, and a name that only an extra include folder would find.
# Library headers, and the layers that may include them.
LIBRARIES='
SDL.h SDL_*.h SDL2/*                          : sdl audio window
curses.h ncurses.h ncursesw/* ncurses/* term.h : terminal
X11/*                                         : window
zlib.h                                        : textmode window
'
src=${1:-src}
cd "$src" 2>/dev/null || { echo "no folder $src"; exit 2; }
[ -f layers.txt ] || { echo "no table of layers $src/layers.txt"; exit 2; }
files=$(mktemp) || exit 2
trap 'rm -f "$files"' EXIT
links=$(find . -type l | sed 's|^\./||' | sort)
if [ -n "$links" ]; then
  # A link lets one path name another layer's file, which no check of the path can see.
  printf 'src/%s is a symbolic link\n' $links
  exit 1
fi
find . -type f ! -path ./layers.txt ! -path ./layers.cmake | sed 's|^\./||' | sort >"$files"
[ -s "$files" ] || { echo "no files under $src"; exit 2; }

awk -v libraries="$LIBRARIES" -v list="$files" '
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
# The layers `name` may include: its own, those it uses, and theirs in turn.
function reach(name, from,    n, i, used) {
  n = split(uses[name], used, " ")
  for (i = 1; i <= n; i++) {
    if (!((from, used[i]) in reachable)) {
      reachable[from, used[i]] = 1
      reach(used[i], from)
    }
  }
}
function read_table(    line, fields, n, name, i, used, count) {
  while ((getline line < "layers.txt") > 0) {
    if (line !~ /^[a-z]/) continue
    n = split(line, fields, "|")
    name = fields[1]
    gsub(/^ +| +$/, "", name)
    if (n != 4) { fail("src/layers.txt: not four fields: " line); continue }
    gsub(/^ +| +$/, "", fields[2])
    count = split(fields[2], used, " +")
    for (i = 1; i <= count; i++) {
      # Bottom first: a layer uses only layers above it in the table, so the uses make no circle.
      if (!(used[i] in declared)) fail("src/layers.txt: " name " uses " used[i] ", not declared before it")
    }
    uses[name] = fields[2]
    declared[name] = 1
    gsub(/^ +| +$/, "", fields[4])
    count = split(fields[4], left_out, " +")
    for (i = 1; i <= count; i++) page_leaves_out[++left_out_count] = name "/" left_out[i]
  }
  close("layers.txt")
  for (name in declared) {
    reachable[name, name] = 1
    reach(name, name)
  }
}
# The file as the compiler reads its directives: lines continued with a backslash joined, and
# every comment replaced by a space (a block comment keeps its line breaks).
function read_source(file,    line, text, out, i, c, next_c, state, n) {
  text = ""
  while ((getline line < file) > 0) text = text line "\n"
  close(file)
  gsub(/\\\n/, "", text)
  out = ""
  state = ""
  n = length(text)
  for (i = 1; i <= n; i++) {
    c = substr(text, i, 1)
    next_c = substr(text, i + 1, 1)
    if (state == "block") {
      if (c == "*" && next_c == "/") { state = ""; i++; out = out " " }
      else if (c == "\n") out = out c
      continue
    }
    if (state == "line") {
      if (c == "\n") { state = ""; out = out c }
      continue
    }
    if (state == "\"" || state == "'\''") {
      out = out c
      if (c == "\\") { out = out next_c; i++ }
      else if (c == state || c == "\n") state = ""
      continue
    }
    if (c == "/" && next_c == "*") { state = "block"; i++; continue }
    if (c == "/" && next_c == "/") { state = "line"; i++; continue }
    if (c == "\"" || c == "'\''") state = c
    out = out c
  }
  return out
}
function check(file,    own, dir, source, lines, l, line, text, quoted, name, here, from_src,
               target, other, r, directive) {
  own = layer_of(file)
  dir = file
  sub(/\/[^\/]*$/, "", dir)
  if (own == "") { fail("src/" file " is in no layer"); return }
  if (!(own in declared)) {
    if (!(own in reported)) fail("src/" own " is not in the table of layers")
    reported[own] = 1
    return
  }
  source = read_source(file)
  lines = split(source, line, "\n")
  for (l = 1; l <= lines; l++) {
    # "%:" is the digraph of "#".
    if (line[l] !~ /^[ \t]*(#|%:)/) continue
    text = line[l]
    sub(/^[ \t]*(#|%:)[ \t]*/, "", text)
    directive = text
    sub(/[^a-z_].*$/, "", directive)
    if (directive == "import" || directive == "include_next") {
      fail("src/" file " uses #" directive ", which the project does not: " line[l])
      continue
    }
    if (directive != "include") continue
    sub(/^include[ \t]*/, "", text)
    quoted = substr(text, 1, 1) == "\""
    if (!match(text, /^"[^"]*"/) && !match(text, /^<[^>]*>/)) {
      fail("src/" file " includes through a macro, which this check cannot follow: " line[l])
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
    } else if (normal("/" name) in tails) {
      fail("src/" file " includes " name ", which only an extra include folder finds: " tails[normal("/" name)])
      continue
    }
    if (target != "") {
      other = layer_of(target)
      if (!(other in declared) || !((own, other) in reachable)) {
        fail("src/" file " includes a header of " (other == "" ? "no layer" : other) ", which " own " does not use")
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
}
BEGIN {
  read_table()
  while ((getline line < list) > 0) {
    exists[line] = 1
    listed[++file_count] = line
    # Every end of the path after a "/": what a bare name would find through an include folder.
    tail = line
    while (index(tail, "/")) {
      tail = substr(tail, index(tail, "/") + 1)
      tails[tail] = line
    }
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
  for (f = 1; f <= file_count; f++) {
    check(listed[f])
    folders[layer_of(listed[f])] = 1
  }
  # A name the builds go by that names nothing would be passed over without a word.
  for (name in declared) if (!(name in folders)) fail("src/layers.txt: the layer " name " has no folder src/" name)
  for (i = 1; i <= left_out_count; i++) {
    if (!(page_leaves_out[i] in exists)) fail("src/layers.txt: the page leaves out src/" page_leaves_out[i] ", which is not there")
  }
  if (!failed) print "every include within the layers its layer uses"
  exit failed
}
'
