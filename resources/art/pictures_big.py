"""The two large pictures: the start-up splash screen and the "powered by"
picture that built apps show by default while they start."""

from svg import (FONT, GREEN_DARK, GREEN_DEEP, GREEN_LIGHT, GREEN_MIST, GREEN_PALE, GREY,
                 WHITE, YELLOW_DEEP, button, document, el, fmt, group, path, rect, tansy, text)

VERSION = "v2016-07-27"
MUTED = "#5d6d62"

# While an update downloads, the program draws its progress ring in a white
# box (343, 183)-(510, 276) of the splash, centred on x = 426; the title
# column shares that centre and the box's area stays empty.
RING_CENTRE_X = 426


def wordmark(x, y, size):
    """ "Tansy APK" in two colours, centred on x at baseline y."""
    return el("text",
              f'<tspan fill="{GREEN_DARK}">Tansy</tspan><tspan fill="{YELLOW_DEEP}"> APK</tspan>',
              x=x, y=y, font_family=FONT, font_size=size, font_weight="bold",
              text_anchor="middle", xml_space="preserve")


def meadow(w, h, top):
    """Two soft hills along the bottom edge, with a few flower heads."""
    back = path(f"M0,{fmt(top + 14)} C{fmt(w * 0.25)},{fmt(top - 10)} {fmt(w * 0.45)},"
                f"{fmt(top + 26)} {fmt(w * 0.7)},{fmt(top + 6)} S{fmt(w * 0.95)},{fmt(top - 4)} "
                f"{fmt(w)},{fmt(top + 4)} V{fmt(h)} H0 Z", fill=GREEN_PALE)
    front = path(f"M0,{fmt(top + 34)} C{fmt(w * 0.2)},{fmt(top + 22)} {fmt(w * 0.5)},"
                 f"{fmt(top + 44)} {fmt(w * 0.75)},{fmt(top + 28)} S{fmt(w)},{fmt(top + 30)} "
                 f"{fmt(w)},{fmt(top + 30)} V{fmt(h)} H0 Z", fill=GREEN_LIGHT, opacity=0.55)
    return back + front


def sprig(x, y, height, heads):
    """A small tansy stalk for the meadow."""
    parts = [path(f"M{fmt(x)},{fmt(y)} Q{fmt(x - 2)},{fmt(y - height * 0.6)} {fmt(x)},"
                  f"{fmt(y - height)}", fill="none", stroke=GREEN_DARK, stroke_width=1.6,
                  stroke_linecap="round")]
    for dx, dy, r in heads:
        parts.append(path(f"M{fmt(x)},{fmt(y - height + 4)} L{fmt(x + dx)},{fmt(y - height + dy)}",
                          stroke=GREEN_DARK, stroke_width=1.2))
    for dx, dy, r in heads:
        parts.append(button(x + dx, y - height + dy, r))
    return group(*parts)


def splash():
    w, h = 640, 400
    cx = RING_CENTRE_X
    pill_w = 112
    return document(
        w, h,
        el("circle", cx=170, cy=196, r=142, fill=GREEN_MIST),
        meadow(w, h, 338),
        tansy(170, 160, 84),
        sprig(560, 372, 30, [(-6, -2, 5), (5, -1, 5.5), (0, -8, 5.5)]),
        sprig(598, 380, 22, [(-4, -1, 4.2), (4, -3, 4.5)]),
        sprig(44, 384, 20, [(-4, -1, 4), (4, -2, 4.2)]),
        wordmark(cx, 104, 60),
        text(cx, 135, "From NUV-BASIC! program to Android app", 16, fill=MUTED),
        rect(cx - pill_w / 2, 147, pill_w, 21, 10.5, fill=GREEN_PALE),
        text(cx, 162, VERSION, 13.5, fill=GREEN_DEEP),
    )


def powered():
    n = 660
    return document(
        n, n,
        el("circle", cx=330, cy=262, r=196, fill=GREEN_MIST),
        tansy(330, 212, 122),
        text(330, 505, "powered by", 34, fill=GREY, weight="600"),
        wordmark(330, 584, 82),
        background=WHITE,
    )


def pictures():
    yield "SPLASH", 640, 400, 8, splash()
    yield "powered", 660, 660, "jpeg", powered()
