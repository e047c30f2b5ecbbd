"""Palette, SVG building blocks and the motifs shared by every picture.

Every picture is one SVG document made of these pieces, so that colours,
corner radii and the tansy motif stay the same from the 13-pixel delete
cross to the 660-pixel splash picture.
"""

import math

# The palette: leaf greens, tansy yellows, and a few neutrals.
GREEN_DEEP = "#245a30"
GREEN_DARK = "#2f7a3c"
GREEN = "#47a04f"
GREEN_MID = "#6dbb5c"
GREEN_LIGHT = "#a6d98a"
GREEN_PALE = "#e4f4da"
GREEN_MIST = "#f3faee"
YELLOW_DEEP = "#c98a0a"
YELLOW_DARK = "#e0a516"
YELLOW = "#f7c62f"
YELLOW_LIGHT = "#ffe382"
CREAM = "#fff8df"
INK = "#25352b"
SLATE = "#33433b"
SLATE_LIGHT = "#4d5f55"
GREY = "#8b978f"
GREY_LIGHT = "#d3dad5"
GREY_PALE = "#eef2ef"
SKY = "#dff1f7"
RED = "#d94a3d"
RED_DARK = "#a9322a"
WHITE = "#ffffff"

FONT = "Quicksand"


def fmt(v):
    """Numbers as short, stable text (no float noise in the documents)."""
    if isinstance(v, float):
        text = f"{v:.2f}".rstrip("0").rstrip(".")
        return "0" if text in ("-0", "") else text
    return str(v)


def attrs(**kw):
    parts = []
    for key, value in kw.items():
        if value is None:
            continue
        name = key.rstrip("_").replace("_", "-")
        if name.startswith("xml-"):
            name = "xml:" + name[4:]
        parts.append(f'{name}="{fmt(value)}"')
    return " ".join(parts)


def el(tag, body="", **kw):
    a = attrs(**kw)
    head = f"<{tag} {a}" if a else f"<{tag}"
    return f"{head}>{body}</{tag}>" if body else f"{head}/>"


def rect(x, y, w, h, r=0, **kw):
    return el("rect", x=x, y=y, width=w, height=h, rx=r or None, **kw)


def circle(cx, cy, r, **kw):
    return el("circle", cx=cx, cy=cy, r=r, **kw)


def ellipse(cx, cy, rx, ry, **kw):
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, **kw)


def line(x1, y1, x2, y2, **kw):
    return el("line", x1=x1, y1=y1, x2=x2, y2=y2, **kw)


def path(d, **kw):
    return el("path", d=d, **kw)


def poly(points, **kw):
    return el("polygon", points=" ".join(f"{fmt(x)},{fmt(y)}" for x, y in points), **kw)


def group(*children, **kw):
    return el("g", "".join(children), **kw)


def text(x, y, s, size, fill=INK, weight="bold", anchor="middle", family=FONT, **kw):
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return el("text", s, x=x, y=y, font_family=family, font_size=size,
              font_weight=weight, fill=fill, text_anchor=anchor, **kw)


def document(w, h, *children, background=WHITE):
    back = rect(0, 0, w, h, fill=background) if background else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{DEFS}{back}{"".join(children)}</svg>\n')


# Gradients used by the motifs, declared once in every document.
DEFS = (
    "<defs>"
    '<radialGradient id="button" cx="0.42" cy="0.38" r="0.62" fx="0.36" fy="0.3">'
    f'<stop offset="0" stop-color="{YELLOW_LIGHT}"/>'
    f'<stop offset="0.55" stop-color="{YELLOW}"/>'
    f'<stop offset="1" stop-color="{YELLOW_DARK}"/>'
    "</radialGradient>"
    '<linearGradient id="leafy" x1="0" y1="0" x2="0" y2="1">'
    f'<stop offset="0" stop-color="{GREEN_MID}"/>'
    f'<stop offset="1" stop-color="{GREEN_DARK}"/>'
    "</linearGradient>"
    '<linearGradient id="glass" x1="0" y1="0" x2="0" y2="1">'
    f'<stop offset="0" stop-color="{SLATE_LIGHT}"/>'
    f'<stop offset="1" stop-color="{SLATE}"/>'
    "</linearGradient>"
    '<linearGradient id="paper" x1="0" y1="0" x2="0" y2="1">'
    f'<stop offset="0" stop-color="{WHITE}"/>'
    f'<stop offset="1" stop-color="{GREY_PALE}"/>'
    "</linearGradient>"
    '<linearGradient id="sun" x1="0" y1="0" x2="0" y2="1">'
    f'<stop offset="0" stop-color="{YELLOW_LIGHT}"/>'
    f'<stop offset="1" stop-color="{YELLOW}"/>'
    "</linearGradient>"
    "</defs>"
)


def button(cx, cy, r, florets=False):
    """One tansy flower head: a domed yellow button with a darker rim."""
    parts = [circle(cx, cy, r, fill="url(#button)", stroke=YELLOW_DEEP,
                    stroke_width=max(0.8, r * 0.13))]
    if florets and r >= 6:
        # The raised rim of a button: what the flower is named after.
        parts.append(circle(cx, cy, r * 0.6, fill="none", stroke=YELLOW_DARK,
                            stroke_width=max(0.6, r * 0.08), opacity=0.7))
        parts.append(circle(cx - r * 0.28, cy - r * 0.32, r * 0.16, fill=WHITE, opacity=0.55))
    return "".join(parts)


def frond(x, y, length, angle, width, color=GREEN, leaflets=5):
    """A feathery tansy leaf: a rib with pairs of rounded leaflets."""
    parts = []
    for i in range(leaflets):
        t = (i + 0.55) / (leaflets + 0.3)
        size = width * (1.0 - 0.6 * t)
        px = length * t
        for side in (-1, 1):
            parts.append(ellipse(px + size * 0.42, side * size * 0.42, size * 0.62, size * 0.3,
                                 fill=color, transform=f"rotate({fmt(side * 42.0)} {fmt(px)} 0)"))
    parts.append(ellipse(length * 0.98, 0, width * 0.36, width * 0.22, fill=color))
    parts.append(line(0, 0, length, 0, stroke=color, stroke_width=max(1.0, width * 0.2),
                      stroke_linecap="round"))
    return group(*parts, transform=f"translate({fmt(x)} {fmt(y)}) rotate({fmt(angle)})")


# Heads of the logo cluster, relative to its unit size: x, y, radius.
CLUSTER = [(-0.7, 0.06, 0.26), (0.7, 0.06, 0.26), (-0.38, -0.3, 0.32),
           (0.38, -0.3, 0.32), (0.0, 0.0, 0.36), (0.0, -0.58, 0.27)]


def tansy(cx, cy, s, florets=True, leaves=True, stem=GREEN_DARK, leaf=(GREEN, GREEN_MID)):
    """The logo: a flat-topped cluster of button flowers on a branching stem."""
    parts = []
    base = (cx, cy + s * 1.35)
    fork = (cx, cy + s * 0.62)
    sw = max(1.0, s * 0.085)
    if leaves:
        parts.append(frond(cx - s * 0.03, cy + s * 1.02, s * 0.95, 200, s * 0.38, leaf[0], 4))
        parts.append(frond(cx + s * 0.03, cy + s * 0.86, s * 0.85, -22, s * 0.34, leaf[1], 4))
    parts.append(line(base[0], base[1], fork[0], fork[1], stroke=stem, stroke_width=sw * 1.3,
                      stroke_linecap="round"))
    for hx, hy, _ in CLUSTER:
        x, y = cx + hx * s, cy + hy * s
        parts.append(path(f"M{fmt(fork[0])},{fmt(fork[1])} Q{fmt(x)},{fmt(fork[1] - s * 0.1)} "
                          f"{fmt(x)},{fmt(y)}", fill="none", stroke=stem, stroke_width=sw,
                          stroke_linecap="round"))
    for hx, hy, hr in sorted(CLUSTER, key=lambda c: c[1]):
        parts.append(button(cx + hx * s, cy + hy * s, hr * s, florets))
    return "".join(parts)


def rounded_tile(x, y, w, h, r, fill, stroke=None, stroke_width=None):
    return rect(x, y, w, h, r, fill=fill, stroke=stroke, stroke_width=stroke_width)


def check_mark(cx, cy, s, color=WHITE, width=None):
    w = width or s * 0.28
    return path(f"M{fmt(cx - s * 0.5)},{fmt(cy + s * 0.02)} "
                f"L{fmt(cx - s * 0.14)},{fmt(cy + s * 0.36)} "
                f"L{fmt(cx + s * 0.52)},{fmt(cy - s * 0.34)}", fill="none", stroke=color,
                stroke_width=w, stroke_linecap="round", stroke_linejoin="round")


def cross_mark(cx, cy, s, color=WHITE, width=None):
    w = width or s * 0.28
    h = s * 0.42
    return path(f"M{fmt(cx - h)},{fmt(cy - h)} L{fmt(cx + h)},{fmt(cy + h)} "
                f"M{fmt(cx + h)},{fmt(cy - h)} L{fmt(cx - h)},{fmt(cy + h)}",
                fill="none", stroke=color, stroke_width=w, stroke_linecap="round")


def badge(cx, cy, r, ok):
    """The round result badge: green with a tick, or red with a cross."""
    fill, rim = (GREEN, GREEN_DARK) if ok else (RED, RED_DARK)
    mark = check_mark(cx, cy, r * 1.0) if ok else cross_mark(cx, cy, r * 0.95)
    return (circle(cx, cy, r + 2.5, fill=WHITE) +
            circle(cx, cy, r, fill=fill, stroke=rim, stroke_width=max(1.0, r * 0.1)) + mark)
