"""Writes the SVG source of every picture of the program into a folder.

Usage: python3 -B draw.py OUTDIR

Writes OUTDIR/NAME.svg for each picture and OUTDIR/list.txt, one line per
picture: "NAME WIDTH HEIGHT KIND", where KIND is 8 or 24 (a BMP of that
colour depth), icon (one image of the program icon) or jpeg. render.sh turns
them into the files that the resource script takes. The output depends only
on this folder's sources: same sources, same pictures.
"""

import os
import sys

import pictures_anim
import pictures_big
import pictures_scene
import pictures_small

MODULES = (pictures_small, pictures_scene, pictures_anim, pictures_big)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw.py OUTDIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    listing = []
    for module in MODULES:
        for name, width, height, kind, svg in module.pictures():
            with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8") as f:
                f.write(svg)
            listing.append(f"{name} {width} {height} {kind}\n")
    with open(os.path.join(out, "list.txt"), "w", encoding="utf-8") as f:
        f.writelines(listing)


if __name__ == "__main__":
    main()
