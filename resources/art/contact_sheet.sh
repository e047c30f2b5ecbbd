#!/usr/bin/env bash
# Renders the artwork into a temporary folder and lays every picture out on
# one PNG with its name, for looking at: contact_sheet.sh SHEET.png [SCALE]
# SCALE (default 1) enlarges each picture by whole pixels, to judge the
# small ones as a magnifier would show them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sheet=${1:?usage: contact_sheet.sh SHEET.png [SCALE]}
scale=${2:-1}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
bash "$here/render.sh" "$tmp/art"
mkdir "$tmp/tiles"
for f in "$tmp"/art/*.bmp "$tmp"/art/*.jpg; do
  name=$(basename "${f%.*}")
  convert "$f" -filter point -resize "$((scale * 100))%" "$tmp/tiles/$name.png"
done
for i in 0 1 2; do
  convert "$tmp/art/aico.ico[$i]" -background white -alpha remove -filter point \
    -resize "$((scale * 100))%" "$tmp/tiles/aico_$i.png"
done
# Tiles are as large as the computer picture; the splash and the powered-by
# picture are shown reduced to that size.
box=$((160 * scale))
montage -label '%t' "$tmp"/tiles/*.png -background '#c8ccc9' -geometry "${box}x${box}>+10+10" \
  -pointsize 12 "$sheet"
