#!/usr/bin/env bash
# Draws every picture of the program into the folder given as $1.
# Placeholder stage: plain tiles of the right names, sizes and colour depths.
set -euo pipefail
out=$1
mkdir -p "$out"
# name width height depth(8|24)
while read -r name w h depth; do
  [ -n "$name" ] || continue
  if [ "$depth" = 8 ]; then type=(-type palette -colors 256); else type=(-type truecolor); fi
  convert -size "${w}x${h}" xc:'#e8f0e8' "${type[@]}" "BMP3:$out/$name.bmp"
done <<'LIST'
NEWP 84 84 8
ICO72 72 72 24
DEL 13 13 24
FONTDECR 14 14 24
FONTINCR 20 20 24
DONATE 147 47 8
TMR 9 14 24
LNG 24 24 8
SPLASH 640 400 8
GEAR1 100 62 8
GEAR2 100 62 8
GEAR3 100 62 8
GEAR4 100 62 8
GEAR5 100 62 8
GEAR6 100 62 8
USB_C1 49 49 24
USB_C2 49 49 24
WIF0 58 32 8
WIF1 58 32 8
WIF2 58 32 8
WIF3 58 32 8
WIF4 58 32 8
WAV1 19 32 8
WAV2 19 32 8
WAV3 19 32 8
WAV4 19 32 8
WAV5 19 32 8
WAV6 19 32 8
WAV7 19 32 8
PC 150 150 24
PHONE 75 150 24
WHAT 75 150 24
INST0 110 110 8
INST1 110 110 8
INST2 110 110 8
INST3 110 110 8
APKOK 110 110 24
APKKO 110 110 24
FILE 16 16 24
FOLDER 16 16 24
LIST
for s in 16 32 48; do convert -size ${s}x${s} xc:'#3a7a3a' "PNG32:$out/aico$s.png"; done
convert "$out/aico16.png" "$out/aico32.png" "$out/aico48.png" "$out/aico.ico"
convert -size 660x660 xc:white -quality 90 "$out/powered.jpg"
