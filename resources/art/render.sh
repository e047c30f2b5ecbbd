#!/usr/bin/env bash
# Draws every picture of the program into the folder given as $1: the
# bitmaps NAME.bmp (BMP3, 8-bit palette or 24-bit as listed), the program
# icon aico.ico (16, 32, 48 and 256 pixels, the last PNG-compressed
# as Windows expects) and powered.jpg. With a second
# argument only that one picture is drawn (the command-line build needs
# powered.jpg alone).
#
# draw.py writes one SVG per picture; rsvg-convert renders it at its exact
# size and ImageMagick writes the file the resource script takes. The result
# depends only on the sources here and the Quicksand font.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:?usage: render.sh OUTDIR [NAME]}
only=${2:-}
mkdir -p "$out"
work="$out/svg"
rm -rf "$work"

# Without the font rsvg-convert silently falls back to another one and the
# texts change shape; better to stop here.
if ! fc-list 'Quicksand:style=Bold' | grep -q .; then
  echo "render.sh: the Quicksand font is missing (Debian package fonts-quicksand)" >&2
  exit 1
fi

PYTHONDONTWRITEBYTECODE=1 python3 -B "$here/draw.py" "$work"

# One picture: NAME WIDTH HEIGHT KIND (8, 24, icon or jpeg).
render_one() {
  local out=$1 work=$2 name=$3 w=$4 h=$5 kind=$6
  rsvg-convert -w "$w" -h "$h" -o "$work/$name.png" "$work/$name.svg"
  local flat=(-background white -alpha remove -alpha off)
  case "$kind" in
    8)
      # Quantising may nudge the white of the background to a near-white;
      # the pictures sit on white windows, so snap it back.
      convert "$work/$name.png" "${flat[@]}" +dither -colors 256 \
        -fuzz 1.2% -fill white -opaque white -type palette "BMP3:$out/$name.bmp" ;;
    24)
      convert "$work/$name.png" "${flat[@]}" -type truecolor "BMP3:$out/$name.bmp" ;;
    icon) ;;
    jpeg)
      convert "$work/$name.png" "${flat[@]}" -strip -quality 92 -sampling-factor 4:4:4 \
        "$out/$name.jpg" ;;
    *) echo "render.sh: unknown kind $kind for $name" >&2; return 1 ;;
  esac
}
export -f render_one
# The pictures are small: one thread per convert, one convert per core.
export MAGICK_THREAD_LIMIT=1

if [ -n "$only" ]; then
  line=$(grep "^$only " "$work/list.txt") || { echo "render.sh: no picture named $only" >&2; exit 1; }
  # shellcheck disable=SC2086 # the line is NAME WIDTH HEIGHT KIND
  render_one "$out" "$work" $line
  exit 0
fi

xargs -P "$(nproc)" -L 1 bash -c 'render_one "$@"' _ "$out" "$work" <"$work/list.txt"

convert "$work/aico16.png" "$work/aico32.png" "$work/aico48.png" "$work/aico256.png" "$out/aico.ico"

# Every bitmap must have the size and colour depth the program expects.
bad=0
while read -r name w h kind; do
  case "$kind" in 8 | 24) ;; *) continue ;; esac
  f="$out/$name.bmp"
  read -r bw bh bpp < <(od -An -tu4 -j18 -N8 "$f" | tr '\n' ' '; od -An -tu2 -j28 -N2 "$f")
  if [ "$bw $bh $bpp" != "$w $h $kind" ]; then
    echo "render.sh: $name.bmp is ${bw}x${bh}x${bpp}, expected ${w}x${h}x${kind}" >&2
    bad=1
  fi
done <"$work/list.txt"
exit $bad
