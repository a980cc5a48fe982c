#!/bin/sh
# The Debian package: `make deb` into a scratch folder, lintian without an error or a warning,
# the files it holds, its metainfo and desktop entry valid, and, installed in a throwaway root,
# a working lurutin that removing the package takes away with every other file.
# Usage: package.sh SOURCE_DIR
set -eu
source_dir=$1
for tool in dpkg-buildpackage dh lintian appstreamcli desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool (make test-deps installs it)"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

version=$(sed -n 's/^project(lurutin VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
deb="$scratch/deb/lurutin_${version}_$(dpkg --print-architecture).deb"
make -s -C "$source_dir" deb DEB_DIR="$scratch/deb" JOBS="${JOBS:-4}" >"$scratch/make.log" 2>&1 ||
  { tail -40 "$scratch/make.log"; exit 1; }
[ -f "$deb" ] || { echo "no $deb:"; ls "$scratch/deb"; exit 1; }

findings=$(lintian "$deb" 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$findings" ] || { echo "lintian:"; echo "$findings"; exit 1; }

contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for file in ./usr/bin/lurutin ./usr/share/man/man1/lurutin.1.gz \
            ./usr/share/applications/lurutin.desktop \
            ./usr/share/metainfo/fi.lurutin.Lurutin.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/lurutin.svg \
            ./usr/share/icons/hicolor/48x48/apps/lurutin.png \
            ./usr/share/icons/hicolor/256x256/apps/lurutin.png \
            ./usr/share/doc/lurutin/copyright; do
  echo "$contents" | grep -qxF "$file" || { echo "the package lacks $file"; exit 1; }
done
# What SDL and the window's font need is loaded at run time, unseen by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 console-setup-linux console-data; do
  echo "$depends" | grep -q "$package" || { echo "Depends lacks $package: $depends"; exit 1; }
done

unpacked="$scratch/unpacked"
dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/fi.lurutin.Lurutin.metainfo.xml" \
  >"$scratch/appstream.log" 2>&1 || { cat "$scratch/appstream.log"; exit 1; }
grep -q "<release version=\"$version\"" "$unpacked/usr/share/metainfo/fi.lurutin.Lurutin.metainfo.xml" ||
  { echo "the metainfo names no release $version"; exit 1; }
desktop-file-validate "$unpacked/usr/share/applications/lurutin.desktop"
grep -qx 'Icon=lurutin' "$unpacked/usr/share/applications/lurutin.desktop" ||
  { echo "the desktop entry names no icon"; exit 1; }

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
dpkg --root="$root" --force-not-root -r lurutin >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; exit 1; }
left=$(cd "$root" && find . ! -type d ! -path './var/lib/dpkg/*')
[ -z "$left" ] || { echo "left after dpkg -r:"; echo "$left"; exit 1; }
