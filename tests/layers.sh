#!/bin/sh
# Fails when a file under src/ includes a header of a layer above its own.
# The layers, bottom first; a folder may include its own headers and those of any folder before it.
LAYERS="system text sound sdl audio console terminal window song pages songfile playback editor app web"
src=${1:-src}
status=0
rank() {
  i=0
  for layer in $LAYERS; do
    [ "$layer" = "$1" ] && { echo $i; return; }
    i=$((i + 1))
  done
  echo -1
}
for dir in "$src"/*/; do
  layer=$(basename "$dir")
  own=$(rank "$layer")
  if [ "$own" -lt 0 ]; then
    echo "src/$layer is not in the list of layers"; status=1; continue
  fi
  for file in "$dir"*; do
    [ -f "$file" ] || continue
    for target in $(sed -n 's|^#include "\([a-z_]*\)/.*"|\1|p' "$file" | sort -u); do
      other=$(rank "$target")
      if [ "$other" -lt 0 ] || [ "$other" -gt "$own" ]; then
        echo "$file includes a header of $target, above $layer"; status=1
      fi
    done
  done
done
[ $status -eq 0 ] && echo "every include points down"
exit $status
