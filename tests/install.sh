#!/bin/sh
# The install rules into a scratch DESTDIR: the program, its manual page, its desktop entry, its
# icons, AppStream metainfo and songs' file type and nothing else; the page renders without a
# warning; make uninstall takes them all away again, with the folders install made, but not a
# folder that was there before or that holds a file of someone else's.
# Usage: install.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
build_dir=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# A folder of the prefix there before, and one install makes into which another file comes.
mkdir -p "$stage/usr/local/bin"
make -s -C "$source_dir" install-built BUILD_DIR="$build_dir" DESTDIR="$stage" PREFIX=/usr/local \
  >/dev/null
expected="./usr/local/bin/lurutin
./usr/local/share/applications/lurutin.desktop
$(cd "$source_dir/data" && find icons -type f | sed 's|^|./usr/local/share/|')
./usr/local/share/man/man1/lurutin.1
./usr/local/share/metainfo/fi.lurutin.Lurutin.metainfo.xml
./usr/local/share/mime/packages/lurutin.xml"
expected=$(echo "$expected" | LC_ALL=C sort)
found=$(cd "$stage" && find . ! -type d | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
  echo "installed files:"; echo "$found"; exit 1
fi
[ -x "$stage/usr/local/bin/lurutin" ] || { echo "the program is not executable"; exit 1; }
"$stage/usr/local/bin/lurutin" --version | grep -q '^lurutin ' || { echo "--version"; exit 1; }

page="$stage/usr/local/share/man/man1/lurutin.1"
warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "man -l warns:"; echo "$warnings"; exit 1
fi
if command -v mandoc >/dev/null; then
  lint=$(mandoc -Tlint "$page" 2>&1) || { echo "mandoc -Tlint:"; echo "$lint"; exit 1; }
fi
text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null)
for heading in NAME SYNOPSIS OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS"; do
  echo "$text" | grep -q "^$heading" || { echo "the page has no $heading"; exit 1; }
done
# What the page must tell: both screens, what chooses the display and the sound, the rescue
# files, and every exit status the program's own help names.
for word in --window --terminal DISPLAY WAYLAND_DISPLAY SDL_AUDIO_SAMPLES pelastus.mus; do
  echo "$text" | grep -qe "$word" || { echo "the page does not name $word"; exit 1; }
done
for status in $("$stage/usr/local/bin/lurutin" --help | sed -n '/^Exit status/,$p' |
                grep -o '[0-9][0-9]* [a-z]' | cut -d' ' -f1); do
  echo "$text" | grep -qE "^ +$status( |$)" || { echo "the page lacks exit status $status"; exit 1; }
done

desktop="$stage/usr/local/share/applications/lurutin.desktop"
for line in '[Desktop Entry]' 'Type=Application' 'Terminal=false' 'Exec=lurutin --window %f' \
            'MimeType=text/x-lurutin-song;'; do
  grep -qxF "$line" "$desktop" || { echo "the desktop entry lacks $line"; exit 1; }
done
grep -q '^Exec=lurutin' "$desktop" || { echo "the desktop entry starts no lurutin"; exit 1; }

grep -q '<glob pattern="\*\.mus"/>' "$stage/usr/local/share/mime/packages/lurutin.xml" ||
  { echo "the file type has no *.mus"; exit 1; }

: >"$stage/usr/local/share/applications/other.desktop"
make -s -C "$source_dir" uninstall BUILD_DIR="$build_dir" DESTDIR="$stage" PREFIX=/usr/local \
  >/dev/null
left=$(cd "$stage" && find . | LC_ALL=C sort)
expected=".
./usr
./usr/local
./usr/local/bin
./usr/local/share
./usr/local/share/applications
./usr/local/share/applications/other.desktop"
if [ "$left" != "$expected" ]; then
  echo "left after uninstall:"; echo "$left"; exit 1
fi
[ ! -e "$build_dir/install_folders.txt" ] || { echo "uninstall kept its list of folders"; exit 1; }
