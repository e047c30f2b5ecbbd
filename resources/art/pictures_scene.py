"""The pictures of the connection, copy and build result screens: the
computer, the phone, the USB plug, the APK parcel and its install frames.

They share one picture area: the computer at (0, 0), the phone at (515, 0),
the animations between them. The USB cable that the program draws runs at
rows 124 and 125 of that area, from x = 145 (the computer's port) to the
plug; the plug pictures carry the same two rows of cable on their left, and
the phone's left edge takes the plug at its final place (475, 101).
"""

from svg import (CREAM, GREEN, GREEN_DARK, GREEN_DEEP, GREEN_LIGHT, GREEN_MID, GREEN_MIST,
                 GREEN_PALE, GREY, GREY_LIGHT, GREY_PALE, SLATE, SLATE_LIGHT, WHITE, YELLOW,
                 YELLOW_DARK, YELLOW_DEEP, YELLOW_LIGHT, badge, circle, document, el, ellipse,
                 group, line, path, rect, text)

# The two rows of the cable as the program draws it (red, green, blue).
CABLE_TOP = "rgb(106,127,86)"
CABLE_BOTTOM = "rgb(0,13,0)"

SCREEN_DARK = "#1f3128"
CASE = "#c7cfca"
CASE_EDGE = "#98a49c"
CASE_DARK = "#aab5ae"
METAL = "#dde3df"


def laptop():
    """PC: a laptop showing a short BASIC listing; its port faces the cable."""
    code = []
    # (indent, width, colour) per listing line: line number, then words.
    listing = [(0, [(9, YELLOW), (20, GREEN_LIGHT), (26, WHITE)]),
               (0, [(9, YELLOW), (14, GREEN_LIGHT), (34, WHITE)]),
               (0, [(9, YELLOW), (20, GREEN_LIGHT), (12, YELLOW_LIGHT), (18, WHITE)]),
               (1, [(9, YELLOW), (24, GREEN_LIGHT), (20, WHITE)]),
               (0, [(9, YELLOW), (16, GREEN_LIGHT), (10, WHITE)]),
               (0, [(9, YELLOW), (22, GREEN_LIGHT)])]
    for row, (indent, words) in enumerate(listing):
        x = 31 + indent * 8
        y = 30 + row * 9.5
        for i, (w, colour) in enumerate(words):
            if i == 1:
                x += indent * 6
            code.append(rect(x, y, w, 4, 2, fill=colour, opacity=0.95 if i else 0.8))
            x += w + 4
    code.append(rect(31 + 9 + 4 + 22 + 4, 30 + 5 * 9.5, 6, 5, fill=GREEN_LIGHT))
    keys = []
    for r, (y, x0, x1) in enumerate([(104, 24, 126), (108.5, 20, 130), (113, 16, 134)]):
        n = 13 + r
        step = (x1 - x0) / n
        for i in range(n):
            keys.append(rect(x0 + i * step + 0.6, y, step - 1.6, 3, 1, fill=CASE_DARK))
    return document(
        150, 150,
        ellipse(75, 134, 70, 6, fill=GREY_PALE),
        rect(18, 14, 114, 86, 8, fill=SLATE, stroke="#26332c", stroke_width=1.2),
        rect(24.5, 20.5, 101, 72, 3, fill=SCREEN_DARK),
        path("M24.5,20.5 H125.5 V40 Q75,30 24.5,52 Z", fill=WHITE, opacity=0.05),
        *code,
        path("M16,100.5 H134 L145.5,119 H4.5 Z", fill=CASE, stroke=CASE_EDGE),
        *keys,
        rect(60, 118.5, 30, 1.2, fill=CASE_EDGE),
        rect(4.5, 119, 141, 9, 3, fill=CASE_DARK, stroke=CASE_EDGE),
        rect(138, 122, 8, 6, 1, fill=SLATE, shape_rendering="crispEdges"),
        circle(12, 123.5, 1.5, fill=GREEN_MID),
    )


def phone_body(screen_fill):
    return [
        ellipse(37.5, 146, 33, 3.5, fill=GREY_PALE),
        rect(0.6, 4.5, 71, 139, 11, fill=SLATE, stroke="#26332c", stroke_width=1.2),
        rect(5.6, 16, 61, 113, 3, fill=screen_fill),
        rect(28, 9, 17, 2.6, 1.3, fill=SLATE_LIGHT),
        rect(27, 134, 19, 3, 1.5, fill=SLATE_LIGHT),
    ]


def phone():
    """PHONE: a phone with a home screen of apps."""
    colours = [GREEN, YELLOW, GREEN_LIGHT, YELLOW_DARK, GREEN_MID, GREEN_DARK,
               YELLOW_LIGHT, GREEN, YELLOW]
    apps = []
    for i, colour in enumerate(colours):
        x = 12 + (i % 3) * 18.5
        y = 26 + (i // 3) * 21
        apps.append(rect(x, y, 13, 13, 3.5, fill=colour))
        apps.append(rect(x + 2, y + 15, 9, 1.6, 0.8, fill=GREY_LIGHT))
    dock = [rect(9.5, 108, 54, 16, 5, fill=WHITE, opacity=0.8)]
    for i, colour in enumerate([GREEN_DARK, YELLOW_DARK, GREEN_MID]):
        dock.append(rect(15 + i * 17.5, 110.5, 11, 11, 3, fill=colour))
    return document(
        75, 150, *phone_body(GREEN_MIST),
        rect(6, 16, 61, 6, fill=GREEN_PALE),
        rect(56, 18, 7, 2.4, 1, fill=GREEN_DARK), circle(11, 19, 1.3, fill=GREEN_DARK),
        *apps, *dock,
    )


def phone_unknown():
    """WHAT: the same phone, its screen blank but for a question mark."""
    return document(
        75, 150, *phone_body(GREY_PALE),
        circle(36.5, 66, 21, fill=YELLOW, stroke=YELLOW_DEEP, stroke_width=1.5),
        text(36.5, 78, "?", 34, fill=GREEN_DEEP),
        rect(18, 99, 37, 3, 1.5, fill=GREY_LIGHT),
        rect(24, 106, 25, 3, 1.5, fill=GREY_LIGHT),
    )


def usb_plug(searching):
    """USB_C1 and USB_C2: the plug, alternating while it looks for the phone.

    The program paints cable over the plug's first ten columns as it moves,
    so the plug itself starts at column 10.
    """
    parts = [
        rect(0, 23, 14, 1, fill=CABLE_TOP, shape_rendering="crispEdges"),
        rect(0, 24, 14, 1, fill=CABLE_BOTTOM, shape_rendering="crispEdges"),
        path("M10,20 L15,17 V31 L10,28 Z", fill=SLATE),
        rect(14.5, 14.5, 17, 19, 3.5, fill=GREEN, stroke=GREEN_DARK),
        line(19.5, 18.5, 19.5, 29.5, stroke=GREEN_LIGHT, stroke_width=1.3),
        line(23, 18.5, 23, 29.5, stroke=GREEN_LIGHT, stroke_width=1.3),
        line(26.5, 18.5, 26.5, 29.5, stroke=GREEN_LIGHT, stroke_width=1.3),
        rect(31.5, 18.5, 12, 11, 1, fill=METAL, stroke=GREY),
        rect(35, 21, 3, 2, fill=GREY, shape_rendering="crispEdges"),
        rect(35, 25, 3, 2, fill=GREY, shape_rendering="crispEdges"),
    ]
    if searching:
        parts += [
            path("M44.5,19.5 Q47,24 44.5,28.5", fill="none", stroke=YELLOW_DARK,
                 stroke_width=1.6, stroke_linecap="round"),
            path("M47,16.5 Q50.5,24 47,31.5", fill="none", stroke=YELLOW, stroke_width=1.6,
                 stroke_linecap="round"),
        ]
    return document(49, 49, *parts)


def parcel(cx, top, s=1.0):
    """The APK parcel: a green box with a lid and an "APK" label."""
    def sc(v):
        return v * s
    w, h = sc(56), sc(44)
    x = cx - w / 2
    return group(
        rect(x, top + sc(10), w, h, sc(5), fill="url(#box)", stroke=GREEN_DEEP,
             stroke_width=max(1.0, sc(1.3))),
        rect(x - sc(4), top, w + sc(8), sc(14), sc(4), fill=GREEN_MID, stroke=GREEN_DEEP,
             stroke_width=max(1.0, sc(1.3))),
        rect(cx - sc(6), top + sc(0.6), sc(12), sc(12.8), fill=YELLOW, opacity=0.95),
        rect(cx - sc(6), top + sc(14), sc(12), sc(6), fill=YELLOW, opacity=0.95),
        rect(cx - sc(19), top + sc(21), sc(38), sc(18), sc(4), fill=CREAM,
             stroke=YELLOW_DARK, stroke_width=max(0.8, sc(1))),
        text(cx, top + sc(35.2), "APK", sc(15), fill=GREEN_DEEP),
    )


BOX_GRADIENT = ('<linearGradient id="box" x1="0" y1="0" x2="0" y2="1">'
                f'<stop offset="0" stop-color="{GREEN}"/>'
                f'<stop offset="1" stop-color="{GREEN_DARK}"/></linearGradient>')


def result(ok):
    """APKOK and APKKO: the parcel with a green tick or a red cross."""
    return document(
        110, 110, el("defs", BOX_GRADIENT),
        ellipse(55, 92, 36, 6, fill=GREY_PALE),
        parcel(52, 30),
        badge(82, 78, 15, ok),
    )


def installing(step):
    """INST0 to INST3: the parcel goes down into the phone's tray while
    four dots fill; the last frame shows it in place."""
    top = 4 + step * 15
    dots = [circle(34 + i * 14, 104, 3.6, fill=GREEN if i <= step else GREY_LIGHT)
            for i in range(4)]
    arrow_y = top + 44
    arrow = []
    if step < 2:
        arrow = [path(f"M55,{arrow_y + 3} V{arrow_y + 13} M49,{arrow_y + 8} L55,{arrow_y + 14} "
                      f"L61,{arrow_y + 8}", fill="none", stroke=YELLOW_DARK, stroke_width=3,
                      stroke_linecap="round", stroke_linejoin="round")]
    tray = [path("M18,70 V86 Q18,92 24,92 H86 Q92,92 92,86 V70", fill="none", stroke=SLATE_LIGHT,
                 stroke_width=5, stroke_linecap="round", stroke_linejoin="round")]
    return document(
        110, 110, el("defs", BOX_GRADIENT),
        group(parcel(55, top, 0.72)), *arrow, *tray, *dots,
    )


def pictures():
    yield "PC", 150, 150, 24, laptop()
    yield "PHONE", 75, 150, 24, phone()
    yield "WHAT", 75, 150, 24, phone_unknown()
    yield "USB_C1", 49, 49, 24, usb_plug(False)
    yield "USB_C2", 49, 49, 24, usb_plug(True)
    yield "APKOK", 110, 110, 24, result(True)
    yield "APKKO", 110, 110, 24, result(False)
    for step in range(4):
        yield f"INST{step}", 110, 110, 8, installing(step)
