#!/bin/sh
# The Debian package: `make deb` into a scratch folder (without the tests, which ctest runs
# itself), lintian without an error or a warning on the source and the binary package, the
# release tarball the same from another checkout, the files the package holds, its metainfo and
# desktop entry valid, a dependency on SDL and none on the console packages; installed in a
# throwaway root, a working lurutin whose songs' file type the desktop knows, the autopkgtest's
# tests passing against it, and removing the package takes away every other file.
# Usage: package.sh SOURCE_DIR
set -eu
source_dir=$1
for tool in dpkg-buildpackage dh lintian appstreamcli desktop-file-validate update-mime-database \
            xdg-mime gio; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool (make test-deps installs it)"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

version=$(sed -n 's/^project(lurutin VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
revision=$(sed -n '1s/^lurutin ([0-9.]*-\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
[ -n "$revision" ] || { echo "debian/changelog names no Debian revision"; exit 1; }
name="lurutin_${version}-${revision}"
deb="$scratch/deb/${name}_$(dpkg --print-architecture).deb"
DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck \
  make -s -C "$source_dir" deb DEB_DIR="$scratch/deb" JOBS="${JOBS:-4}" >"$scratch/make.log" 2>&1 ||
  { tail -40 "$scratch/make.log"; exit 1; }
[ -f "$deb" ] || { echo "no $deb:"; ls "$scratch/deb"; exit 1; }
for file in "$name.dsc" "$name.debian.tar.xz" "lurutin_$version.orig.tar.gz"; do
  [ -f "$scratch/deb/$file" ] || { echo "no source package file $file:"; ls "$scratch/deb"; exit 1; }
done

findings=$(lintian "$scratch/deb"/${name}_*.changes 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$findings" ] || { echo "lintian:"; echo "$findings"; exit 1; }

# The release tarball is the same bytes from a copy of the tree elsewhere, made with another
# umask and other file times.
copy="$scratch/elsewhere/checkout"
mkdir -p "$copy"
(cd "$source_dir" && tar --exclude-vcs --exclude='./build*' -cf - .) |
  (umask 077 && cd "$copy" && tar --no-same-permissions --touch -xf -)
make -s -C "$copy" dist DIST_DIR="$scratch/dist" >/dev/null
cmp "$scratch/dist/lurutin-$version.tar.gz" "$scratch/deb/lurutin_$version.orig.tar.gz" ||
  { echo "make dist differs from another checkout"; exit 1; }

contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for file in ./usr/bin/lurutin ./usr/share/man/man1/lurutin.1.gz \
            ./usr/share/applications/lurutin.desktop \
            ./usr/share/metainfo/fi.lurutin.Lurutin.metainfo.xml \
            ./usr/share/mime/packages/lurutin.xml \
            ./usr/share/icons/hicolor/scalable/apps/lurutin.svg \
            ./usr/share/icons/hicolor/48x48/apps/lurutin.png \
            ./usr/share/icons/hicolor/256x256/apps/lurutin.png \
            ./usr/share/doc/lurutin/copyright; do
  echo "$contents" | grep -qxF "$file" || { echo "the package lacks $file"; exit 1; }
done
# SDL is loaded at run time, unseen by dpkg-shlibdeps; the window's font is the program's own.
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -qF 'libsdl2-2.0-0 (>= 2.0.5)' || { echo "Depends lacks SDL: $depends"; exit 1; }
if echo "$depends" | grep -qE 'console|kbd|keyboard'; then
  echo "Depends names a console package: $depends"; exit 1
fi

unpacked="$scratch/unpacked"
dpkg-deb -x "$deb" "$unpacked"
metainfo="$unpacked/usr/share/metainfo/fi.lurutin.Lurutin.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log"; exit 1; }
grep -q "<release version=\"$version\"" "$metainfo" ||
  { echo "the metainfo names no release $version"; exit 1; }
grep -qF '<mediatype>text/x-lurutin-song</mediatype>' "$metainfo" ||
  { echo "the metainfo names not the songs' file type"; exit 1; }
desktop="$unpacked/usr/share/applications/lurutin.desktop"
desktop-file-validate "$desktop"
for line in 'Icon=lurutin' 'MimeType=text/x-lurutin-song;'; do
  grep -qxF "$line" "$desktop" || { echo "the desktop entry lacks $line"; exit 1; }
done

# What apt would install with the package on this system without any console package: none of
# them, nor the keyboard configuration that asks its question.
awk -v RS= -v ORS='\n\n' \
  '!/^Package: (console-data|console-common|console-setup|console-setup-linux|kbd|keyboard-configuration)\n/' \
  /var/lib/dpkg/status >"$scratch/status"
if apt-get -s -o Dir::State::status="$scratch/status" install "$deb" >"$scratch/apt.log" 2>&1; then
  asked=$(grep '^Inst ' "$scratch/apt.log" | grep -E '^Inst (console|kbd|keyboard)' || true)
  [ -z "$asked" ] || { echo "apt would install with the package:"; echo "$asked"; exit 1; }
  grep -q '^Inst lurutin ' "$scratch/apt.log" || { cat "$scratch/apt.log"; exit 1; }
else
  echo "apt-get -s:"; cat "$scratch/apt.log"; exit 1
fi

# Installed by dpkg into a root of its own, dependencies aside; without a root to install into
# (no permission to make one), the rest is skipped.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
if ! dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$scratch/dpkg.log" 2>&1; then
  echo "skipped the install: dpkg --root failed:"; cat "$scratch/dpkg.log"; exit 77
fi
"$root/usr/bin/lurutin" --version | grep -qx "lurutin $version" ||
  { echo "the installed lurutin --version:"; "$root/usr/bin/lurutin" --version; exit 1; }

# The desktop as a file manager asks it, with the MIME database built as shared-mime-info's
# trigger builds it (in a copy, so that the package's own files stay alone in the root).
mkdir -p "$scratch/desktop/mime" "$scratch/home"
cp -R "$root/usr/share/mime/packages" "$scratch/desktop/mime/"
update-mime-database "$scratch/desktop/mime" >"$scratch/mime.log" 2>&1 ||
  { cat "$scratch/mime.log"; exit 1; }
printf 'T120 C4   \r\n' >"$scratch/home/laulu.mus"
ask() {
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache" \
    XDG_DATA_HOME="$scratch/home/.local/share" XDG_DATA_DIRS="$scratch/desktop:$root/usr/share" \
    XDG_CURRENT_DESKTOP=GNOME xdg-mime query "$@" 2>&1
}
found=$(ask filetype "$scratch/home/laulu.mus")
[ "$found" = text/x-lurutin-song ] || { echo "a .mus is $found"; exit 1; }
found=$(ask default text/x-lurutin-song)
[ "$found" = lurutin.desktop ] || { echo "a song opens with '$found'"; exit 1; }

# The autopkgtest's tests, run against the installed program from the unpacked source package
# as autopkgtest runs them: its null runner would install the package into this machine.
dpkg-source -x "$scratch/deb/$name.dsc" "$scratch/source" >"$scratch/source.log" 2>&1 ||
  { cat "$scratch/source.log"; exit 1; }
tests=$(sed -n 's/^Tests: *//p' "$scratch/source/debian/tests/control")
[ -n "$tests" ] || { echo "debian/tests/control names no test"; exit 1; }
for test in $tests; do
  mkdir -p "$scratch/autopkgtest/$test"
  (cd "$scratch/source" && PATH="$root/usr/bin:$PATH" AUTOPKGTEST_TMP="$scratch/autopkgtest/$test" \
     "debian/tests/$test") >"$scratch/autopkgtest/$test.log" 2>&1 ||
    { echo "autopkgtest $test:"; cat "$scratch/autopkgtest/$test.log"; exit 1; }
done

dpkg --root="$root" --force-not-root --purge lurutin >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; exit 1; }
left=$(cd "$root" && find . ! -type d ! -path './var/lib/dpkg/*')
[ -z "$left" ] || { echo "left after dpkg --purge:"; echo "$left"; exit 1; }
