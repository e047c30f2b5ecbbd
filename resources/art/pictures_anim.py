"""The looping animation frames: the busy gears and the WiFi symbol with its
waves. Each sequence closes on itself so that the loop has no jump."""

import math

from svg import (GREEN, GREEN_DEEP, GREEN_MID, GREY_LIGHT, WHITE, YELLOW, YELLOW_DEEP,
                 YELLOW_LIGHT, circle, document, fmt, group, path)

GEAR_FRAMES = 6


def gear_outline(cx, cy, teeth, pitch_r, angle):
    """A gear of round-topped teeth as one path, turned by angle degrees."""
    depth = 4.2
    outer, root = pitch_r + depth / 2, pitch_r - depth / 2
    step = 2 * math.pi / teeth
    points = []
    for i in range(teeth):
        a = math.radians(angle) + i * step
        # Root, flank up, tip, flank down: a trapezoid tooth of half a pitch.
        for frac, r in ((-0.5, root), (-0.22, root), (-0.13, outer), (0.13, outer),
                        (0.22, root)):
            t = a + frac * step
            points.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in points) + " Z"
    return d


def gear(cx, cy, teeth, pitch_r, angle, fill, rim, light):
    """A gear with no marks but its teeth, so that turning it by one tooth
    gives the same picture: the loop of frames stays seamless."""
    parts = [path(gear_outline(cx, cy, teeth, pitch_r, angle), fill=fill, stroke=rim,
                  stroke_width=1.3, stroke_linejoin="round"),
             circle(cx, cy, pitch_r * 0.66, fill=light, stroke=rim, stroke_width=0.8)]
    parts.append(circle(cx, cy, pitch_r * 0.24, fill=WHITE, stroke=rim, stroke_width=1.2))
    return group(*parts)


def gears(frame):
    """GEAR1 to GEAR6: a big green gear and a small yellow one in mesh.

    Per frame each gear turns by a sixth of its tooth pitch, in opposite
    directions, so six frames make one seamless tooth step.
    """
    big_teeth, small_teeth = 12, 8
    big_r = 23.0
    small_r = big_r * small_teeth / big_teeth
    big = (34.5, 31.0)
    small = (big[0] + big_r + small_r, 31.0)
    t = frame / GEAR_FRAMES
    big_angle = t * 360 / big_teeth
    # A tooth of the big gear at 0 degrees meets a gap of the small one at 180.
    small_angle = 180 + 180 / small_teeth - t * 360 / small_teeth
    return document(
        100, 62,
        gear(*small, small_teeth, small_r, small_angle, YELLOW, YELLOW_DEEP, YELLOW_LIGHT),
        gear(*big, big_teeth, big_r, big_angle, GREEN, GREEN_DEEP, GREEN_MID),
    )


def wifi(level):
    """WIF0 to WIF4: the WiFi fan with 0 to 4 of its arcs lit."""
    cx, cy = 29, 28.5
    parts = []
    for i in range(4):
        r = 7 + i * 6.2
        half = math.radians(50)
        x0, y0 = cx - r * math.sin(half), cy - r * math.cos(half)
        x1, y1 = cx + r * math.sin(half), cy - r * math.cos(half)
        colour = GREEN if i < level else GREY_LIGHT
        parts.append(path(f"M{fmt(x0)},{fmt(y0)} A{fmt(r)},{fmt(r)} 0 0 1 {fmt(x1)},{fmt(y1)}",
                          fill="none", stroke=colour, stroke_width=3.6, stroke_linecap="round"))
    parts.append(circle(cx, cy, 3.3, fill=YELLOW, stroke=YELLOW_DEEP, stroke_width=1.1))
    return document(58, 32, *parts)


def waves(step):
    """WAV1 to WAV7: arcs that travel out to the right and fade, one pixel
    per frame; after seven frames each arc stands where the next one was."""
    cx, cy = -6.0, 16.0
    parts = []
    for j in range(3):
        r = 9.0 + (step - 1) + 7 * j
        if r > 24.5:
            continue
        fade = max(0.0, min(1.0, (25.0 - r) / 10.0))
        half = math.radians(38)
        x0, y0 = cx + r * math.cos(half), cy - r * math.sin(half)
        x1, y1 = cx + r * math.cos(half), cy + r * math.sin(half)
        parts.append(path(f"M{fmt(x0)},{fmt(y0)} A{fmt(r)},{fmt(r)} 0 0 1 {fmt(x1)},{fmt(y1)}",
                          fill="none", stroke=GREEN, stroke_width=2.6, stroke_linecap="round",
                          opacity=fmt(0.25 + 0.75 * fade)))
    return document(19, 32, *parts)


def pictures():
    for frame in range(GEAR_FRAMES):
        yield f"GEAR{frame + 1}", 100, 62, 8, gears(frame)
    for level in range(5):
        yield f"WIF{level}", 58, 32, 8, wifi(level)
    for step in range(1, 8):
        yield f"WAV{step}", 19, 32, 8, waves(step)

