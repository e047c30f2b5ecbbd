"""The small pictures: the program icon, the default app icon, the tiles,
buttons and tree images. Sizes below 24 pixels are laid out on the pixel
grid (1-pixel lines on half-pixel coordinates) so that they stay sharp."""

from svg import (CREAM, GREEN, GREEN_DARK, GREEN_DEEP, GREEN_LIGHT, GREEN_MID, GREEN_MIST,
                 GREEN_PALE, GREY, GREY_LIGHT, GREY_PALE, RED, WHITE, YELLOW, YELLOW_DARK,
                 YELLOW_DEEP, YELLOW_LIGHT, button, circle, document, el, ellipse, group, line,
                 path, rect, text)

CRISP = "crispEdges"

# A darker green for the program icon's tile, top to bottom.
ICON_TILE = ('<linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">'
             f'<stop offset="0" stop-color="{GREEN}"/>'
             f'<stop offset="1" stop-color="{GREEN_DARK}"/></linearGradient>')


def program_icon_16():
    """At 16 pixels the plant becomes three flower heads on one stem."""
    return document(
        16, 16, el("defs", ICON_TILE),
        rect(0.5, 0.5, 15, 15, 3.5, fill="url(#tile)", stroke=GREEN_DEEP),
        rect(7, 9, 2, 5, fill=GREEN_LIGHT, shape_rendering=CRISP),
        circle(4.5, 8, 2.6, fill=YELLOW, stroke=YELLOW_DEEP, stroke_width=0.9),
        circle(11.5, 8, 2.6, fill=YELLOW, stroke=YELLOW_DEEP, stroke_width=0.9),
        circle(8, 5.5, 3.1, fill=YELLOW, stroke=YELLOW_DEEP, stroke_width=0.9),
        circle(7.2, 4.6, 0.9, fill=YELLOW_LIGHT),
        background=None)


def program_icon(n):
    """At 32, 48 and 256 pixels: five heads, a stem and two plain leaves, laid
    out on a 32-pixel grid and scaled."""
    k = n / 32

    def head(x, y, r):
        return button(x * k, y * k, r * k, florets=n >= 48)

    return document(
        n, n, el("defs", ICON_TILE),
        rect(0.5, 0.5, n - 1, n - 1, 7 * k, fill="url(#tile)", stroke=GREEN_DEEP),
        ellipse(11 * k, 23.5 * k, 4.6 * k, 2 * k, fill=GREEN_LIGHT,
                transform=f"rotate(30 {11 * k} {23.5 * k})"),
        ellipse(21 * k, 22.5 * k, 4.6 * k, 2 * k, fill=GREEN_LIGHT,
                transform=f"rotate(-30 {21 * k} {22.5 * k})"),
        rect(15 * k, 16 * k, 2 * k, 12 * k, k, fill=CREAM),
        head(7.5, 15, 3.7), head(24.5, 15, 3.7), head(11.5, 9.5, 4.3), head(20.5, 9.5, 4.3),
        head(16, 14.5, 5),
        background=None)


def app_icon():
    """ICO72: the icon of an app that has none of its own: a friendly prompt."""
    return document(
        72, 72,
        rect(1, 1, 70, 70, 15, fill="url(#sun)", stroke=YELLOW_DARK, stroke_width=1.5),
        path("M8,5 H64 Q67,5 67,9 V20 Q40,14 5,26 V9 Q5,5 8,5 Z", fill=WHITE, opacity=0.25),
        path("M19,24 L35,36 L19,48", fill="none", stroke=GREEN_DEEP, stroke_width=7,
             stroke_linecap="round", stroke_linejoin="round"),
        line(41, 49, 54, 49, stroke=GREEN_DEEP, stroke_width=7, stroke_linecap="round"),
    )


def new_project_tile():
    """NEWP: the program writes "New / project" across the middle, in black."""
    return document(
        84, 84,
        rect(1.5, 1.5, 81, 81, 16, fill=GREEN_MIST, stroke=GREEN_MID, stroke_width=2,
             stroke_dasharray="7 4"),
        circle(42, 73, 8, fill=GREEN, stroke=GREEN_DARK),
        line(38, 73, 46, 73, stroke=WHITE, stroke_width=2.2, stroke_linecap="round"),
        line(42, 69, 42, 77, stroke=WHITE, stroke_width=2.2, stroke_linecap="round"),
    )


def delete_cross():
    return document(
        13, 13,
        circle(6.5, 6.5, 6.2, fill=RED),
        line(4.2, 4.2, 8.8, 8.8, stroke=WHITE, stroke_width=1.7, stroke_linecap="round"),
        line(8.8, 4.2, 4.2, 8.8, stroke=WHITE, stroke_width=1.7, stroke_linecap="round"),
    )


def font_button(n):
    """A letter A on a small chip; both chips share their bottom line."""
    if n == 14:
        glyph = [path("M3.6,11.2 L7,3 L10.4,11.2", fill="none", stroke=GREEN_DEEP,
                      stroke_width=1.6, stroke_linejoin="round"),
                 line(5.1, 8.5, 8.9, 8.5, stroke=GREEN_DEEP, stroke_width=1.3)]
    else:
        glyph = [path("M4.8,16.2 L10,3.8 L15.2,16.2", fill="none", stroke=GREEN_DEEP,
                      stroke_width=2.2, stroke_linejoin="round"),
                 line(7, 12, 13, 12, stroke=GREEN_DEEP, stroke_width=1.8)]
    return document(n, n, rect(0.5, 0.5, n - 1, n - 1, n * 0.22, fill=GREEN_PALE,
                               stroke=GREEN_MID), *glyph)


def donate():
    mug = group(
        path("M37,20.5 h2.5 a4.5,4.5 0 0 1 4.5,4.5 v1.5 a4.5,4.5 0 0 1 -4.5,4.5 h-2.5",
             fill="none", stroke=YELLOW_DEEP, stroke_width=3.2),
        rect(20, 16, 18, 21, 3, fill=YELLOW, stroke=YELLOW_DEEP, stroke_width=1.2),
        line(25, 21, 25, 33, stroke=YELLOW_LIGHT, stroke_width=1.6, stroke_linecap="round"),
        line(31, 21, 31, 33, stroke=YELLOW_LIGHT, stroke_width=1.6, stroke_linecap="round"),
        circle(22.5, 15.5, 3.6, fill=WHITE), circle(28, 14, 4.2, fill=WHITE),
        circle(34, 15.5, 3.8, fill=WHITE), rect(19.5, 15, 19, 3.2, 1, fill=WHITE),
    )
    return document(
        147, 47,
        el("defs", '<linearGradient id="pill" x1="0" y1="0" x2="0" y2="1">'
               f'<stop offset="0" stop-color="{GREEN_MID}"/>'
               f'<stop offset="1" stop-color="{GREEN_DARK}"/></linearGradient>'),
        rect(1.5, 3.5, 144, 40, 20, fill="url(#pill)", stroke=GREEN_DEEP),
        path("M20,6 H127 Q140,6 142,16 Q80,10 6,20 Q8,6 20,6 Z", fill=WHITE, opacity=0.18),
        mug,
        text(97, 31, "Donate", 21, fill=WHITE),
    )


def timer_mark():
    """TMR: an hourglass beside the splash time of the preview."""
    return document(
        9, 14,
        path("M1.5,2 L7.5,2 L7.5,3.5 L5,7 L7.5,10.5 L7.5,12 L1.5,12 L1.5,10.5 L4,7 L1.5,3.5 Z",
             fill=WHITE, stroke=GREEN_DARK, stroke_width=1),
        path("M2.7,3.4 L6.3,3.4 L4.5,5.8 Z", fill=YELLOW_DARK),
        path("M4.5,8.6 L6.6,11 L2.4,11 Z", fill=YELLOW_DARK),
        rect(0, 0, 9, 2, fill=GREEN_DARK, shape_rendering=CRISP),
        rect(0, 12, 9, 2, fill=GREEN_DARK, shape_rendering=CRISP),
    )


def language_globe():
    lines = group(
        ellipse(12, 12, 4.6, 10.2, fill="none", stroke=WHITE, stroke_width=1.3),
        line(12, 1.8, 12, 22.2, stroke=WHITE, stroke_width=1.3),
        line(1.8, 12, 22.2, 12, stroke=WHITE, stroke_width=1.3),
        path("M3.6,7 Q12,9.6 20.4,7 M3.6,17 Q12,14.4 20.4,17", fill="none", stroke=WHITE,
             stroke_width=1.2),
        opacity=0.9)
    return document(
        24, 24,
        circle(12, 12, 10.7, fill="url(#leafy)", stroke=GREEN_DEEP, stroke_width=1.2),
        lines,
    )


def file_image():
    return document(
        16, 16,
        path("M3.5,1.5 H10 L13.5,5 V14.5 H3.5 Z", fill=WHITE, stroke=GREY),
        path("M9.5,1.5 V5.5 H13.5", fill=GREY_PALE, stroke=GREY),
        rect(5, 7, 7, 1, fill=GREEN_MID, shape_rendering=CRISP),
        rect(5, 9, 6, 1, fill=GREY_LIGHT, shape_rendering=CRISP),
        rect(5, 11, 7, 1, fill=GREY_LIGHT, shape_rendering=CRISP),
    )


def folder_image():
    return document(
        16, 16,
        path("M1.5,3.5 H6 L7.5,5 H14.5 V13.5 H1.5 Z", fill=YELLOW_DARK, stroke=YELLOW_DEEP),
        path("M1.5,6.5 H14.5 V13.5 H1.5 Z", fill=YELLOW, stroke=YELLOW_DEEP),
        rect(2, 7, 12, 1, fill=YELLOW_LIGHT, shape_rendering=CRISP),
    )


def pictures():
    yield "aico16", 16, 16, "icon", program_icon_16()
    yield "aico32", 32, 32, "icon", program_icon(32)
    yield "aico48", 48, 48, "icon", program_icon(48)
    # Explorer's large views and the Start menu of newer systems ask for 256.
    yield "aico256", 256, 256, "icon", program_icon(256)
    yield "ICO72", 72, 72, 24, app_icon()
    yield "NEWP", 84, 84, 8, new_project_tile()
    yield "DEL", 13, 13, 24, delete_cross()
    yield "FONTDECR", 14, 14, 24, font_button(14)
    yield "FONTINCR", 20, 20, 24, font_button(20)
    yield "DONATE", 147, 47, 8, donate()
    yield "TMR", 9, 14, 24, timer_mark()
    yield "LNG", 24, 24, 8, language_globe()
    yield "FILE", 16, 16, 24, file_image()
    yield "FOLDER", 16, 16, 24, folder_image()
