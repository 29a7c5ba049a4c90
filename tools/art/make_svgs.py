#!/usr/bin/env python3
"""Writes every piece of Seaward's art as an SVG into tools/art/svg/.

The whole look lives here: one palette, one outline colour and width, and a
handful of drawing helpers, so that every sprite shares the same flat seaside
style. build.sh renders the SVGs to assets/.

    python3 make_svgs.py           # write all SVGs
    python3 make_svgs.py --list    # print "path width height" for each sprite
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "svg")

# ---------------------------------------------------------------- palette --
NAVY = "#1d2b4f"  # every outline
NAVY_SOFT = "#7fa3cc"  # outlines of far-away things (clouds)
WHITE = "#ffffff"
CREAM = "#fff6e3"
CREAM_DARK = "#f1e0bd"
SKY_TOP = "#6cbcec"
SKY_MID = "#aadcf4"
SKY_LOW = "#ffe7b3"
SKY_HORIZON = "#fff4cf"
SEA_TOP = "#19a6a6"
SEA_MID = "#0e7487"
SEA_DEEP = "#0a3f5e"
SEA_LIGHT = "#6fdad0"
FOAM = "#e9fbfa"
ORANGE = "#ff8c3a"
ORANGE_DARK = "#d45f22"
ORANGE_LIGHT = "#ffc07a"
RED = "#ee4b4b"
RED_DARK = "#b5303b"
RED_DEEP = "#8e2430"
GREEN = "#4cc25a"
GREEN_DARK = "#2d8f40"
BLUE = "#3aa0e0"
BLUE_DARK = "#2370b3"
YELLOW = "#ffd23f"
YELLOW_DARK = "#f0a020"
WOOD = "#e0a263"
WOOD_DARK = "#b8763e"
METAL = "#f3f7fb"
METAL_SHADE = "#c5d3e4"
ROCK = "#a29db3"
ROCK_DARK = "#7d7891"
ROCK_LIGHT = "#c4c0d2"
CYAN = "#3fd6ea"
CYAN_LIGHT = "#aef5ff"
CYAN_DARK = "#1597bd"
SKIN = "#ffd2ab"
SKIN_SHADE = "#f0b48a"
CHEEK = "#ff8f8f"

FONT = "DejaVu Sans"
FONT_COND = "DejaVu Sans Condensed"

_ids = [0]


def uid(prefix="g"):
    _ids[0] += 1
    return "%s%d" % (prefix, _ids[0])


def f(v):
    """Short number formatting keeps the SVGs small and diffs readable."""
    if isinstance(v, float):
        s = "%.2f" % v
        s = s.rstrip("0").rstrip(".")
        return "0" if s == "-0" else s
    return str(v)


def pts(points):
    return " ".join("%s,%s" % (f(x), f(y)) for x, y in points)


def doc(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">%s</svg>\n' % (w, h, w, h, body))


def doc_scaled(w, h, vw, vh, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %s %s">%s</svg>\n' % (w, h, f(vw), f(vh), body))


# --------------------------------------------------------------- helpers --
# Outlined shapes use paint-order="stroke" with a doubled stroke width, so the
# outline sits fully outside the fill and never eats into small details.


def path(d, fill, sw=5, extra="", stroke=NAVY):
    if sw <= 0:
        return '<path d="%s" fill="%s" %s/>' % (d, fill, extra)
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" '
            'stroke-linejoin="round" stroke-linecap="round" paint-order="stroke" %s/>'
            % (d, fill, stroke, f(2 * sw), extra))


def circle(cx, cy, r, fill, sw=5, extra="", stroke=NAVY):
    s = ('<circle cx="%s" cy="%s" r="%s" fill="%s" ' % (f(cx), f(cy), f(r), fill))
    if sw > 0:
        s += ('stroke="%s" stroke-width="%s" paint-order="stroke" '
              % (stroke, f(2 * sw)))
    return s + extra + "/>"


def ellipse(cx, cy, rx, ry, fill, sw=5, extra="", stroke=NAVY):
    s = ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s" '
         % (f(cx), f(cy), f(rx), f(ry), fill))
    if sw > 0:
        s += ('stroke="%s" stroke-width="%s" paint-order="stroke" '
              % (stroke, f(2 * sw)))
    return s + extra + "/>"


def rect(x, y, w, h, r, fill, sw=5, extra="", stroke=NAVY):
    s = ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" '
         % (f(x), f(y), f(w), f(h), f(r), fill))
    if sw > 0:
        s += ('stroke="%s" stroke-width="%s" stroke-linejoin="round" '
              'paint-order="stroke" ' % (stroke, f(2 * sw)))
    return s + extra + "/>"


def line(points, width, color, cap="round", extra=""):
    return ('<polyline points="%s" fill="none" stroke="%s" stroke-width="%s" '
            'stroke-linecap="%s" stroke-linejoin="round" %s/>'
            % (pts(points), color, f(width), cap, extra))


def limb(points, width, color, sw):
    """A rounded tube with an outline: arms, legs, rails, fuses."""
    return (line(points, width + 2 * sw, NAVY) + line(points, width, color))


def stroke_path(d, width, color, sw=0, cap="round"):
    s = ""
    if sw > 0:
        s += ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" '
              'stroke-linecap="%s" stroke-linejoin="round"/>'
              % (d, NAVY, f(width + 2 * sw), cap))
    s += ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" '
          'stroke-linecap="%s" stroke-linejoin="round"/>' % (d, color, f(width), cap))
    return s


def shine(cx, cy, rx, ry, opacity=0.45, rot=0):
    """The soft inner highlight every bold shape gets."""
    t = ' transform="rotate(%s %s %s)"' % (f(rot), f(cx), f(cy)) if rot else ""
    return ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#fff" opacity="%s"%s/>'
            % (f(cx), f(cy), f(rx), f(ry), f(opacity), t))


def lin_grad(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = ('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">'
         % (gid, f(x1), f(y1), f(x2), f(y2)))
    for off, col in stops:
        if isinstance(col, tuple):
            s += '<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (
                f(off), col[0], f(col[1]))
        else:
            s += '<stop offset="%s" stop-color="%s"/>' % (f(off), col)
    return s + "</linearGradient>"


def rad_grad(gid, stops, cx=0.5, cy=0.5, r=0.5):
    s = '<radialGradient id="%s" cx="%s" cy="%s" r="%s">' % (gid, f(cx), f(cy), f(r))
    for off, col in stops:
        if isinstance(col, tuple):
            s += '<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (
                f(off), col[0], f(col[1]))
        else:
            s += '<stop offset="%s" stop-color="%s"/>' % (f(off), col)
    return s + "</radialGradient>"


def defs(*items):
    return "<defs>" + "".join(items) + "</defs>"


def group(body, transform="", extra=""):
    t = ' transform="%s"' % transform if transform else ""
    return "<g%s %s>%s</g>" % (t, extra, body)


def clipped(shape_svg, body):
    """Draw body only inside shape_svg (a bare shape element without stroke)."""
    cid = uid("c")
    return ('<clipPath id="%s">%s</clipPath><g clip-path="url(#%s)">%s</g>'
            % (cid, shape_svg, cid, body))


def blob(circles, fill, sw, stroke=NAVY, shade=None, light=None):
    """A union of circles with one shared outline: clouds, fur, smoke, dust.
    shade: colour of the lower rim; light: colour of the raised top."""
    s = "".join(circle(x, y, r + sw, stroke, 0) for x, y, r in circles)
    if shade:
        s += "".join(circle(x, y, r, shade, 0) for x, y, r in circles)
        top = light or fill
        s += "".join(circle(x, y - r * 0.16, r * 0.86, top, 0) for x, y, r in circles)
    else:
        s += "".join(circle(x, y, r, fill, 0) for x, y, r in circles)
    return s


def star_points(cx, cy, n, r_out, r_in, rot=-90, jitter=None):
    out = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180.0 / n)
        r = r_out if i % 2 == 0 else r_in
        if jitter:
            r *= jitter[i % len(jitter)]
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def poly_d(points):
    return "M" + " L".join("%s,%s" % (f(x), f(y)) for x, y in points) + " Z"


def sine_top(width, y0, amp, period, phase=0.0, steps_per_period=4):
    """Cubic-bezier approximation of a sine wave, left to right, as path data
    (without the initial M). Period divides width so strips tile."""
    d = ""
    n = int(round(width / period * steps_per_period))
    h = period / steps_per_period

    def y(x):
        return y0 - amp * math.sin(2 * math.pi * x / period + phase)

    def dy(x):
        return -amp * 2 * math.pi / period * math.cos(2 * math.pi * x / period + phase)

    for i in range(n):
        xa, xb = i * h, (i + 1) * h
        c1 = (xa + h / 3, y(xa) + dy(xa) * h / 3)
        c2 = (xb - h / 3, y(xb) - dy(xb) * h / 3)
        d += " C%s,%s %s,%s %s,%s" % (f(c1[0]), f(c1[1]), f(c2[0]), f(c2[1]),
                                       f(xb), f(y(xb)))
    return d, y(0)


# ============================================================ sky and sea ==


def sky():
    g = uid("sky")
    body = defs(lin_grad(g, [(0, SKY_TOP), (0.5, SKY_MID), (0.82, SKY_LOW),
                             (1, SKY_HORIZON)]))
    body += '<rect width="900" height="1600" fill="url(#%s)"/>' % g
    return doc(900, 1600, body)


CLOUDS = [
    [(70, 100, 36), (118, 78, 48), (178, 70, 56), (236, 92, 42), (268, 110, 28),
     (150, 112, 34), (210, 114, 30), (46, 118, 22)],
    [(60, 108, 30), (104, 86, 40), (160, 92, 34), (200, 70, 46), (254, 98, 36),
     (284, 116, 22), (130, 116, 28), (230, 118, 26)],
    [(84, 104, 40), (140, 72, 50), (196, 96, 38), (238, 110, 30), (48, 120, 22),
     (168, 120, 28), (112, 122, 26)],
]


def cloud_body(i):
    c = CLOUDS[i]
    s = blob(c, WHITE, 4, stroke=NAVY_SOFT, shade="#f4e8d2", light=WHITE)
    # a flat-ish base keeps the cloud from looking like a bunch of grapes
    s += shine(c[1][0] - 10, c[1][1] - c[1][2] * 0.5, c[1][2] * 0.4, c[1][2] * 0.16, 0.8)
    return s


def cloud(i):
    return doc(320, 160, cloud_body(i))


SKY_GULL_D = ("M6,24 C14,14 26,12 38,22 C42,18 44,18 46,20 C54,10 66,10 76,18 "
         "C66,16 56,20 48,28 C44,26 40,26 36,30 C28,22 18,20 6,24 Z")
SKY_GULL_BODY = '<path d="%s" fill="#51668f"/>' % SKY_GULL_D


def sky_gull():
    return doc(80, 40, SKY_GULL_BODY)


def sea_body(w=1200, h=700, with_defs=True):
    g = uid("sea")
    s = defs(lin_grad(g, [(0, SEA_TOP), (0.25, SEA_MID), (1, SEA_DEEP)]))
    top, y0 = sine_top(w, 30, 12, 200)
    d = "M0,%s%s L%d,%d L0,%d Z" % (f(y0), top, w, h + 20, h + 20)
    s += path(d, "url(#%s)" % g, 3)
    # light band just under the surface, following the waves
    band, by0 = sine_top(w, 46, 10, 200)
    s += ('<path d="M0,%s%s" fill="none" stroke="%s" stroke-width="8" '
          'stroke-linecap="round" opacity="0.55"/>' % (f(by0), band, SEA_LIGHT))
    # foam crests on each wave top
    for i in range(w // 200):
        x = i * 200 + 150
        s += ('<path d="M%s,%s q22,-8 44,0" fill="none" stroke="%s" stroke-width="7" '
              'stroke-linecap="round"/>' % (f(x - 22), f(22), FOAM))
    # scattered glints and streaks below, kept off the edges so strips tile
    glints = [(110, 120, 60), (420, 160, 80), (760, 110, 50), (980, 190, 70),
              (240, 260, 40), (620, 300, 90), (900, 340, 50), (160, 420, 70),
              (520, 470, 50), (1040, 460, 60), (340, 580, 60), (780, 560, 70)]
    for x, y, l in glints:
        op = max(0.18, 0.6 - y / 1200.0)
        s += ('<path d="M%d,%d h%d" stroke="%s" stroke-width="6" stroke-linecap="round" '
              'opacity="%s"/>' % (x, y, l, FOAM, f(op)))
        s += circle(x + l + 16, y, 3.5, FOAM, 0, 'opacity="%s"' % f(op))
    return s


def sea():
    return doc(1200, 700, sea_body())


def wave_body(w=1200):
    top, y0 = sine_top(w, 26, 10, 100)
    bot, b0 = sine_top(w, 58, 4, 200, phase=math.pi)
    btop, by0 = sine_top(w, 32, 10, 100, 1.2)
    back = "M0,%s%s L%d,80 L0,80 Z" % (f(by0), btop, w)
    s = path(back, SEA_LIGHT, 0, 'opacity="0.7"')
    # foam: scalloped top, soft underside
    d = "M0,%s%s" % (f(y0), top)
    # walk back along the bottom edge
    pts_b = []
    n = 48
    for i in range(n + 1):
        x = w - i * w / n
        pts_b.append((x, 58 + 4 * math.sin(2 * math.pi * x / 200 + math.pi)))
    d += " L" + " L".join("%s,%s" % (f(x), f(y)) for x, y in pts_b) + " Z"
    del bot, b0
    s += path(d, FOAM, 3)
    for i in range(w // 100):
        s += shine(i * 100 + 76, 28, 14, 4, 0.9, -12)
        s += circle(i * 100 + 30 + (i % 3) * 8, 46 + (i % 2) * 4, 3.2, "#bfeeea", 0)
    return s


def wave():
    return doc(1200, 80, wave_body())


# ================================================================ ladder ==

def ladder_segment_body(h=530):
    s = ""
    gap = h / 6.0
    for k in range(6):
        y = gap / 2 + k * gap
        s += rect(20, y - 7, 80, 14, 5, METAL, 4)
        s += '<rect x="22" y="%s" width="76" height="4" fill="%s"/>' % (f(y + 2), METAL_SHADE)
    for x in (10, 94):
        # rails run past the edges so stacked segments join without a seam
        s += rect(x, -20, 16, h + 40, 0, METAL, 4)
        s += '<rect x="%d" y="-20" width="5" height="%d" fill="%s"/>' % (x + 11, h + 40, METAL_SHADE)
        s += '<rect x="%d" y="-20" width="3" height="%d" fill="#fff"/>' % (x + 3, h + 40)
        for k in range(6):
            y = gap / 2 + k * gap
            s += circle(x + 8, y, 2.6, METAL_SHADE, 0)
    return s


def ladder_segment():
    return doc(120, 530, ladder_segment_body())


def ladder_top():
    s = ""
    # uprights continue the ladder rails below the board
    for x in (80, 164):
        s += rect(x, 50, 16, 40, 0, METAL, 4)
        s += '<rect x="%d" y="50" width="5" height="40" fill="%s"/>' % (x + 11, METAL_SHADE)
    # small railings at both ends of the board
    for x0, x1 in ((14, 52), (208, 246)):
        s += limb([(x0, 44), (x0, 9), (x1, 9), (x1, 44)], 6, METAL, 3)
        s += limb([(x0, 26), (x1, 26)], 5, METAL, 3)
        s += circle(x0, 9, 4, RED, 3) + circle(x1, 9, 4, RED, 3)
    s += rect(6, 40, 248, 18, 8, WOOD, 5)
    s += '<rect x="8" y="51" width="244" height="6" rx="3" fill="%s"/>' % WOOD_DARK
    s += shine(70, 44, 50, 2.2, 0.5) + shine(190, 44, 50, 2.2, 0.5)
    for x in (70, 130, 190):
        s += '<path d="M%d,43 v8" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % (x, WOOD_DARK)
    return doc(260, 70, s)


def ladder_base_body():
    rocks = [
        ("M14,200 C4,130 24,76 70,68 C104,62 124,90 130,130 L136,200 Z", ROCK_DARK),
        ("M164,200 L170,110 C178,76 212,64 240,76 C284,92 298,150 290,200 Z", ROCK_DARK),
        ("M56,200 C50,120 82,54 150,48 C214,44 250,96 240,200 Z", ROCK),
    ]
    body = "".join(path(d, c, 5) for d, c in rocks)
    body += shine(104, 70, 22, 7, 0.4, -24) + shine(52, 88, 14, 5, 0.3, -30)
    body += shine(232, 88, 16, 5, 0.3, 20)
    body += '<path d="M120,130 l18,-10 l10,14 M196,150 l12,-8" fill="none" stroke="%s" ' \
            'stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>' % ROCK_DARK
    # concrete pier the ladder stands on
    pier = "M100,44 L200,44 L194,96 L106,96 Z"
    body += path(pier, "#cfc8b8", 5)
    body += rect(84, 24, 132, 24, 6, "#e2dccf", 5)
    body += '<rect x="86" y="40" width="128" height="7" rx="3" fill="#bdb5a4"/>'
    body += shine(150, 30, 50, 3, 0.7)
    # the part under the waterline is wet and tinted by the sea
    mask = "".join('<path d="%s"/>' % d for d, _ in rocks) + '<path d="%s"/>' % pier
    body += clipped(mask, '<rect x="0" y="104" width="300" height="100" fill="%s" opacity="0.4"/>'
                    % SEA_DEEP)
    top, y0 = sine_top(300, 104, 4, 75)
    body += clipped(mask, '<path d="M0,%s%s" fill="none" stroke="%s" stroke-width="7" '
                    'stroke-linecap="round"/>' % (f(y0), top, FOAM))
    return body


def ladder_base():
    return doc(300, 200, ladder_base_body())


def ladder_label():
    s = rect(6, 8, 138, 50, 12, "#234a73", 0, 'opacity="0.35"')
    s += rect(6, 6, 138, 48, 12, "#fff1c9", 5)
    s += rect(14, 12, 122, 36, 8, "none", 0, 'stroke="%s" stroke-width="3"' % CREAM_DARK)
    for x, y in ((16, 16), (134, 16), (16, 44), (134, 44)):
        s += circle(x, y, 3, "#c9a86e", 0)
    return doc(150, 64, s)


# ============================================================ characters ==
# Characters are drawn in a 120x160 box; the large carousel picture is the
# same drawing at 2.5x with a thinner line so both show a ~5 px outline.

POSE_UP = dict(
    head=(60, 40), sh_y=68, sh=(41, 79), hip_y=104, hip=(50, 70),
    knees=((48, 123), (72, 123)), feet=((47, 141), (73, 141)),
    elbows=((33, 86), (87, 86)), hands=((35, 102), (85, 102)),
    face="smile",
)
POSE_DOWN = dict(
    head=(60, 68), sh_y=94, sh=(42, 78), hip_y=126, hip=(51, 69),
    knees=((36, 123), (84, 123)), feet=((44, 141), (76, 141)),
    elbows=((30, 106), (90, 106)), hands=((28, 122), (92, 122)),
    face="grit",
)
FALL_POSES = [
    dict(head=(60, 42), sh_y=70, sh=(41, 79), hip_y=106, hip=(50, 70),
         knees=((50, 126), (70, 126)), feet=((50, 143), (70, 143)),
         elbows=((30, 54), (90, 54)), hands=((24, 32), (96, 32)), face="oh"),
    dict(head=(60, 42), sh_y=70, sh=(41, 79), hip_y=106, hip=(50, 70),
         knees=((42, 122), (71, 126)), feet=((34, 136), (76, 143)),
         elbows=((24, 70), (98, 60)), hands=((16, 54), (104, 42)), face="oh"),
    dict(head=(60, 42), sh_y=70, sh=(41, 79), hip_y=106, hip=(50, 70),
         knees=((49, 126), (78, 122)), feet=((44, 143), (86, 136)),
         elbows=((22, 60), (96, 70)), hands=((16, 42), (104, 54)), face="oh"),
    dict(head=(60, 42), sh_y=70, sh=(41, 79), hip_y=106, hip=(50, 70),
         knees=((42, 124), (78, 124)), feet=((36, 140), (84, 140)),
         elbows=((24, 62), (96, 62)), hands=((14, 80), (106, 80)), face="oh"),
]


def torso_d(xl1, xr1, y1, xl2, xr2, y2, r=7):
    return ("M%s,%s L%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s "
            "L%s,%s Q%s,%s %s,%s Z" % tuple(f(v) for v in (
                xl1 + r, y1, xr1 - r, y1, xr1, y1, xr1 + 0.5, y1 + r,
                xr2, y2 - r, xr2, y2, xr2 - r, y2, xl2 + r, y2, xl2, y2, xl2, y2 - r,
                xl1 - 0.5, y1 + r, xl1, y1, xl1 + r, y1)))


def face(p, sw, kind=None, eye_dx=7, eye_col=NAVY, cheeks=True):
    hx, hy = p["head"]
    kind = kind or p["face"]
    lw = max(1.8, sw * 0.55)
    s = ""
    for sx in (-1, 1):
        ex = hx + sx * eye_dx
        if kind == "oh":
            s += ellipse(ex, hy + 1, 3.2, 4.2, WHITE, lw * 0.6)
            s += circle(ex, hy + 1.5, 1.8, eye_col, 0)
        else:
            s += ellipse(ex, hy + 1, 2.6, 3.4, eye_col, 0)
            s += circle(ex + 0.9, hy - 0.3, 1.0, WHITE, 0)
        if cheeks:
            s += ellipse(hx + sx * 12, hy + 8, 3.6, 2.4, CHEEK, 0, 'opacity="0.6"')
    if kind == "smile":
        s += stroke_path("M%s,%s Q%s,%s %s,%s" % (f(hx - 5), f(hy + 9), f(hx), f(hy + 14),
                                                  f(hx + 5), f(hy + 9)), lw, NAVY)
    elif kind == "grit":
        s += stroke_path("M%s,%s L%s,%s" % (f(hx - 4), f(hy + 11), f(hx + 4), f(hy + 11)), lw, NAVY)
        for sx in (-1, 1):
            s += stroke_path("M%s,%s L%s,%s" % (f(hx + sx * 10), f(hy - 6), f(hx + sx * 4),
                                                f(hy - 4)), lw, NAVY)
    elif kind == "oh":
        s += ellipse(hx, hy + 11, 3.4, 4.4, "#7a2a3a", lw * 0.6)
    return s


def arms(p, sw, sleeve, skin, w=10, sleeve_len=0.0, hand_r=5.5, hand_col=None):
    s = ""
    for i in range(2):
        sh = (p["sh"][i] + (3 if i == 0 else -3), p["sh_y"] + 5)
        el, ha = p["elbows"][i], p["hands"][i]
        s += limb([sh, el, ha], w, skin, sw)
        if sleeve_len > 0:
            # sleeve covers the upper arm (and maybe part of the forearm)
            ex = sh[0] + (el[0] - sh[0]) * sleeve_len
            ey = sh[1] + (el[1] - sh[1]) * sleeve_len
            s += limb([sh, (ex, ey)], w + 3, sleeve, sw)
        s += circle(ha[0], ha[1], hand_r, hand_col or skin, sw)
    return s


def legs(p, sw, col, foot_col, w=11, foot=(9, 5), pants=None, pants_len=0.0):
    s = ""
    for i in range(2):
        hp = (p["hip"][i], p["hip_y"])
        kn, ft = p["knees"][i], p["feet"][i]
        s += limb([hp, kn, ft], w, col, sw)
        if pants:
            if pants_len <= 1.0:
                pts_ = [hp, (hp[0] + (kn[0] - hp[0]) * pants_len, hp[1] + (kn[1] - hp[1]) * pants_len)]
            else:
                t = pants_len - 1.0
                pts_ = [hp, kn, (kn[0] + (ft[0] - kn[0]) * t, kn[1] + (ft[1] - kn[1]) * t)]
            s += limb(pts_, w + 2, pants, sw)
    for i in range(2):
        ft = p["feet"][i]
        dx = -3 if i == 0 else 3
        s += ellipse(ft[0] + dx, ft[1] + 2, foot[0], foot[1], foot_col, sw)
    return s


def torso(p, col, sw, top_w=None, bot_extra=4, r=7):
    xl1, xr1 = p["sh"]
    if top_w:
        c = (xl1 + xr1) / 2
        xl1, xr1 = c - top_w / 2, c + top_w / 2
    y1 = p["sh_y"]
    xl2, xr2 = p["hip"][0] - 6, p["hip"][1] + 6
    y2 = p["hip_y"] + bot_extra
    return torso_d(xl1, xr1, y1, xl2, xr2, y2, r)


def neck(p, sw, col=SKIN):
    hx, hy = p["head"]
    return limb([(hx, hy + 12), (hx, p["sh_y"] + 4)], 12, col, sw)


def walter(p, sw):
    hx, hy = p["head"]
    s = legs(p, sw, SKIN, SKIN) + neck(p, sw)
    td = torso(p, WHITE, sw)
    s += path(td, WHITE, sw)
    stripes = "".join('<rect x="0" y="%s" width="120" height="5" fill="%s"/>' % (
        f(p["sh_y"] + 3 + k * 10), RED) for k in range(6))
    s += clipped('<path d="%s"/>' % td, stripes)
    s += shine(p["sh"][0] + 8, p["sh_y"] + 10, 4, 8, 0.35)
    # shoulder straps of the old-fashioned striped suit
    s += arms(p, sw, RED, SKIN)
    s += circle(hx - 19, hy + 3, 5, SKIN, sw) + circle(hx + 19, hy + 3, 5, SKIN, sw)
    s += circle(hx, hy, 19, SKIN, sw)
    # brown hair with a proud quiff
    hair = ("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s "
            "C%s,%s %s,%s %s,%s Z" % tuple(f(v) for v in (
                hx - 19, hy - 1,
                hx - 22, hy - 18, hx - 8, hy - 26, hx + 4, hy - 22,
                hx + 8, hy - 30, hx + 20, hy - 26, hx + 18, hy - 18,
                hx + 22, hy - 12, hx + 21, hy - 4, hx + 19, hy - 1,
                hx + 10, hy - 12, hx - 10, hy - 12, hx - 19, hy - 1)))
    s += path(hair, "#7a4526", sw)
    s += shine(hx + 8, hy - 20, 5, 2.5, 0.35, -20)
    s += face(p, sw)
    # moustache
    if p["face"] != "oh":
        s += path("M%s,%s q5,-4 %s,0 q5,-4 %s,0 q-5,5 %s,0 q-5,5 %s,0 Z" % (
            f(hx - 8), f(hy + 7), f(8), f(8), f(-8), f(-8)), "#7a4526", sw * 0.4)
    return s


def marina(p, sw):
    hx, hy = p["head"]
    hair_col = "#e3562a"
    # long hair falls behind the shoulders
    back = ("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % tuple(
        f(v) for v in (hx - 20, hy - 4,
                       hx - 28, hy + 14, hx - 26, hy + 34, hx - 16, hy + 40,
                       hx, hy + 44, hx + 4, hy + 44, hx + 16, hy + 40,
                       hx + 26, hy + 34, hx + 28, hy + 14, hx + 20, hy - 4)))
    s = path(back, hair_col, sw)
    s += legs(p, sw, SKIN, SKIN) + neck(p, sw)
    td = torso(p, "#ff4f8b", sw, top_w=34)
    s += path(td, "#ff4f8b", sw)
    dots = "".join(circle(x, y, 2.2, "#ffd6e5", 0) for x in range(30, 100, 9)
                   for y in range(int(p["sh_y"]) + 6, int(p["hip_y"]) + 6, 9))
    s += clipped('<path d="%s"/>' % td, dots)
    s += shine(p["sh"][0] + 10, p["sh_y"] + 10, 4, 7, 0.35)
    s += arms(p, sw, None, SKIN)
    s += circle(hx, hy, 19, SKIN, sw)
    bangs = ("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s "
             "C%s,%s %s,%s %s,%s Z" % tuple(f(v) for v in (
                 hx - 21, hy + 6,
                 hx - 24, hy - 22, hx + 24, hy - 22, hx + 21, hy + 6,
                 hx + 16, hy - 2, hx + 10, hy - 8, hx + 2, hy - 9,
                 hx - 4, hy - 2, hx - 12, hy - 4, hx - 12, hy - 8,
                 hx - 14, hy - 2, hx - 18, hy + 2, hx - 21, hy + 6)))
    s += path(bangs, hair_col, sw)
    s += shine(hx - 8, hy - 14, 6, 2.5, 0.35, -20)
    # a flower behind the ear
    fx, fy = hx + 17, hy - 10
    for k in range(5):
        a = math.radians(k * 72 - 90)
        s += circle(fx + 4.2 * math.cos(a), fy + 4.2 * math.sin(a), 3.4, YELLOW, sw * 0.5)
    s += circle(fx, fy, 2.6, ORANGE, 0)
    s += face(p, sw)
    # eyelashes
    lw = max(1.5, sw * 0.45)
    for sx in (-1, 1):
        ex = hx + sx * 7
        s += stroke_path("M%s,%s l%s,-3" % (f(ex + sx * 2), f(hy - 2.5), f(sx * 2.5)), lw, NAVY)
    return s


def captain(p, sw):
    hx, hy = p["head"]
    jacket = "#2f63b8"
    s = legs(p, sw, WHITE, "#2b2b3a", w=12, foot=(10, 5.5)) + neck(p, sw)
    td = torso(p, jacket, sw, top_w=44, bot_extra=8)
    s += path(td, jacket, sw)
    cx = 60
    s += path("M%s,%s L%s,%s L%s,%s Z" % (f(cx - 8), f(p["sh_y"]), f(cx + 8), f(p["sh_y"]),
                                          f(cx), f(p["sh_y"] + 12)), WHITE, sw * 0.5)
    for k in range(3):
        y = p["sh_y"] + 16 + k * 9
        s += circle(cx - 6, y, 2.3, YELLOW, sw * 0.4) + circle(cx + 6, y, 2.3, YELLOW, sw * 0.4)
    s += shine(p["sh"][0] + 6, p["sh_y"] + 10, 3.5, 8, 0.3)
    s += arms(p, sw, jacket, SKIN, w=11, sleeve_len=1.6)
    s += circle(hx, hy, 19, SKIN, sw)
    # a big white beard
    beard = ("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % tuple(
        f(v) for v in (hx - 19, hy + 1,
                       hx - 20, hy + 18, hx - 10, hy + 28, hx, hy + 28,
                       hx + 10, hy + 28, hx + 20, hy + 18, hx + 19, hy + 1,
                       hx + 10, hy + 8, hx - 10, hy + 8, hx - 19, hy + 1)))
    s += path(beard, "#f4f6fa", sw)
    s += face(p, sw, cheeks=False)
    lw = max(1.8, sw * 0.55)
    s += stroke_path("M%s,%s Q%s,%s %s,%s" % (f(hx - 4), f(hy + 13), f(hx), f(hy + 16), f(hx + 4),
                                              f(hy + 13)), lw, NAVY)
    # bushy brows
    for sx in (-1, 1):
        s += path("M%s,%s q%s,-5 %s,0 q%s,2 %s,2 Z" % (f(hx + sx * 3), f(hy - 5), f(sx * 5), f(sx * 10),
                                                       f(-sx * 5), f(-sx * 10)), "#f4f6fa", sw * 0.4)
    # captain's cap: white crown, navy band, gold anchor badge
    cap = ("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % tuple(f(v) for v in (
        hx - 22, hy - 10, hx - 26, hy - 30, hx + 26, hy - 30, hx + 22, hy - 10,
        hx + 10, hy - 14, hx - 10, hy - 14, hx - 22, hy - 10)))
    s += path(cap, WHITE, sw)
    s += path("M%s,%s L%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s Z" % tuple(f(v) for v in (
        hx - 20, hy - 12, hx + 20, hy - 12, hx + 22, hy - 6, hx + 18, hy - 4,
        hx - 18, hy - 4, hx - 22, hy - 6, hx - 20, hy - 12)), "#24335c", sw)
    s += circle(hx, hy - 17, 4, YELLOW, sw * 0.5)
    s += shine(hx - 10, hy - 23, 5, 2.2, 0.6, -15)
    return s


def robo(p, sw):
    hx, hy = p["head"]
    grey, dark = "#c3cfdf", "#8795ad"
    s = ""
    for i in range(2):
        hp = (p["hip"][i], p["hip_y"])
        kn, ft = p["knees"][i], p["feet"][i]
        s += limb([hp, kn, ft], 8, dark, sw)
        s += circle(kn[0], kn[1], 5, grey, sw)
    for i in range(2):
        ft = p["feet"][i]
        s += rect(ft[0] - 11 + (-2 if i == 0 else 2), ft[1] - 3, 22, 10, 4, ORANGE, sw)
    # arms
    for i in range(2):
        sh = (p["sh"][i] + (2 if i == 0 else -2), p["sh_y"] + 6)
        el, ha = p["elbows"][i], p["hands"][i]
        s += limb([sh, el, ha], 8, dark, sw)
        s += circle(el[0], el[1], 4.5, grey, sw)
    td = torso_d(p["sh"][0], p["sh"][1], p["sh_y"], p["hip"][0] - 8, p["hip"][1] + 8,
                 p["hip_y"] + 4, 6)
    s += path(td, grey, sw)
    s += shine(p["sh"][0] + 7, p["sh_y"] + 10, 3.5, 8, 0.45)
    cy = (p["sh_y"] + p["hip_y"]) / 2
    s += rect(50, cy - 9, 20, 16, 3, "#253a5e", sw * 0.6)
    s += circle(55, cy - 3, 2.5, "#ff5a5a", 0) + circle(61, cy - 3, 2.5, YELLOW, 0)
    s += circle(67 - 1, cy - 3, 2.5, "#6cf08a", 0)
    s += '<rect x="53" y="%s" width="14" height="3" rx="1.5" fill="%s"/>' % (f(cy + 2), CYAN)
    for i in range(2):
        ha = p["hands"][i]
        s += circle(ha[0], ha[1], 5.5, ORANGE, sw)
    # neck
    s += rect(hx - 5, hy + 14, 10, 10, 2, dark, sw)
    # antenna
    s += limb([(hx, hy - 18), (hx, hy - 28)], 3, dark, sw * 0.7)
    s += circle(hx, hy - 30, 4.5, "#ff5a5a", sw * 0.8)
    s += shine(hx - 1.5, hy - 31.5, 1.5, 1.2, 0.8)
    # boxy head with a visor
    s += rect(hx - 21, hy - 19, 42, 36, 9, grey, sw)
    s += circle(hx - 22, hy, 4, dark, sw) + circle(hx + 22, hy, 4, dark, sw)
    s += rect(hx - 15, hy - 10, 30, 18, 6, "#253a5e", sw * 0.6)
    lw = max(1.8, sw * 0.55)
    if p["face"] == "oh":
        s += circle(hx - 7, hy - 1, 3.6, CYAN, 0) + circle(hx + 7, hy - 1, 3.6, CYAN, 0)
    elif p["face"] == "grit":
        s += rect(hx - 11, hy - 2, 8, 3.5, 1.5, CYAN, 0) + rect(hx + 3, hy - 2, 8, 3.5, 1.5, CYAN, 0)
    else:
        s += ellipse(hx - 7, hy - 1, 3, 4, CYAN, 0) + ellipse(hx + 7, hy - 1, 3, 4, CYAN, 0)
    s += stroke_path("M%s,%s Q%s,%s %s,%s" % (f(hx - 5), f(hy + 12), f(hx), f(hy + 15),
                                              f(hx + 5), f(hy + 12)), lw, "#7d8aa3")
    s += shine(hx - 10, hy - 14, 7, 2.5, 0.6)
    return s


def fur_ring(cx, cy, rx, ry, n, bump, phase=0.0):
    out = []
    for k in range(n):
        a = 2 * math.pi * k / n + phase
        out.append((cx + rx * math.cos(a), cy + ry * math.sin(a), bump))
    out.append((cx, cy, min(rx, ry) + bump * 0.3))
    return out


def yeti(p, sw):
    hx, hy = p["head"]
    fur, shade, skin = "#f4f8ff", "#cbd9ee", "#8fb4e0"
    s = ""
    for i in range(2):
        hp = (p["hip"][i], p["hip_y"])
        kn, ft = p["knees"][i], p["feet"][i]
        s += limb([hp, kn, ft], 17, fur, sw)
    for i in range(2):
        ft = p["feet"][i]
        dx = -4 if i == 0 else 4
        s += ellipse(ft[0] + dx, ft[1] + 2, 12, 6, skin, sw)
    # shaggy body: torso and head in one furry lump
    cy = (p["sh_y"] + p["hip_y"]) / 2 + 2
    body = fur_ring(60, cy, 22, 18, 11, 9, 0.3)
    s += blob(body, fur, sw, shade=shade, light=fur)
    for i in range(2):
        sh = (p["sh"][i] + (4 if i == 0 else -4), p["sh_y"] + 8)
        el, ha = p["elbows"][i], p["hands"][i]
        s += limb([sh, el, ha], 16, fur, sw)
        s += circle(ha[0], ha[1], 6.5, skin, sw)
    head = fur_ring(hx, hy - 1, 15, 14, 9, 8, 0.2)
    # horns
    for sx in (-1, 1):
        s += path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % tuple(f(v) for v in (
            hx + sx * 12, hy - 14, hx + sx * 24, hy - 20, hx + sx * 22, hy - 32,
            hx + sx * 18, hy - 22, hx + sx * 6, hy - 18)), "#f2ddb0", sw)
    s += blob(head, fur, sw, shade=shade, light=fur)
    s += path("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % tuple(f(v) for v in (
        hx - 14, hy - 4, hx - 14, hy + 18, hx + 14, hy + 18, hx + 14, hy - 4,
        hx + 8, hy - 10, hx - 8, hy - 10, hx - 14, hy - 4)), skin, sw * 0.7)
    s += face(p, sw, eye_dx=6, cheeks=False)
    if p["face"] != "oh":
        # two little fangs
        for sx in (-1, 1):
            s += path("M%s,%s l2.4,0 l-1.2,3.2 Z" % (f(hx + sx * 3.5 - 1.2), f(hy + 10.5)), WHITE,
                      sw * 0.3)
    return s


CHARACTERS = [("0walter", walter), ("1marina", marina), ("2captain", captain),
              ("3robo", robo), ("4yeti", yeti)]


def character(fn, pose, big=False):
    if big:
        return doc_scaled(300, 400, 120, 160, fn(pose, 2.0))
    return doc(120, 160, fn(pose, 4))


def shadow():
    g = uid("sh")
    s = defs(rad_grad(g, [(0, ("#0b1a33", 0.36)), (0.55, ("#0b1a33", 0.32)),
                          (1, ("#0b1a33", 0))]))
    s += '<ellipse cx="55" cy="17" rx="54" ry="16" fill="url(#%s)"/>' % g
    return doc(110, 34, s)


# ================================================================= birds ==
# Unmirrored birds face left; the game flips them when they fly right.


def wing_d(r1, r2, tip, bulge=0.18, scallops=3, dip=0.07):
    """A wing from its front root r1 past the tip and back to its rear root r2:
    a bowed leading edge and a feathered (scalloped) trailing edge."""
    cx = (r1[0] + r2[0] + tip[0]) / 3.0
    cy = (r1[1] + r2[1] + tip[1]) / 3.0

    def outward(a, b):
        dx, dy = b[0] - a[0], b[1] - a[1]
        n = math.hypot(dx, dy)
        nx, ny = -dy / n, dx / n
        mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
        if (mx - cx) * nx + (my - cy) * ny < 0:
            nx, ny = -nx, -ny
        return nx, ny, n

    nx, ny, L = outward(r1, tip)
    c1 = (r1[0] + (tip[0] - r1[0]) * 0.3 + nx * L * bulge, r1[1] + (tip[1] - r1[1]) * 0.3 + ny * L * bulge)
    c2 = (r1[0] + (tip[0] - r1[0]) * 0.75 + nx * L * bulge * 0.5,
          r1[1] + (tip[1] - r1[1]) * 0.75 + ny * L * bulge * 0.5)
    d = "M%s,%s C%s,%s %s,%s %s,%s" % tuple(f(v) for v in (r1 + c1 + c2 + tip))
    nx, ny, L = outward(tip, r2)
    # the trailing edge curves inwards a little, then each feather bulges out

    def p(t):
        sag = L * 0.12 * math.sin(math.pi * t)
        return (tip[0] + (r2[0] - tip[0]) * t - nx * sag, tip[1] + (r2[1] - tip[1]) * t - ny * sag)

    for k in range(scallops):
        pa, pb = p(k / float(scallops)), p((k + 1) / float(scallops))
        ctrl = ((pa[0] + pb[0]) / 2 + nx * L * dip, (pa[1] + pb[1]) / 2 + ny * L * dip)
        d += " Q%s,%s %s,%s" % tuple(f(v) for v in (ctrl + pb))
    return d + " Z"


def wing_with_tip(d, col, tip_col, tip_c, tip_r, sw):
    s = path(d, col, sw)
    s += clipped('<path d="%s"/>' % d, circle(tip_c[0], tip_c[1], tip_r, tip_col, 0))
    s += ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round"/>'
          % (d, NAVY, f(sw * 0.5)))
    return s


def bird_medium(frame):
    sw = 4
    s = ""
    if frame == 0:
        far = wing_d((66, 46), (80, 48), (90, 12), 0.12)
        tip = (96, 5)
        near = wing_d((48, 46), (80, 48), tip, 0.2)
    else:
        far = wing_d((66, 54), (80, 52), (90, 78), 0.12)
        tip = (98, 85)
        near = wing_d((48, 52), (80, 52), tip, 0.2)
    s += path(far, "#94a3b8", sw)
    s += path("M88,46 L114,40 L110,52 L114,62 L88,58 Z", "#dfe6ee", sw)
    s += ellipse(62, 52, 31, 14, WHITE, sw)
    s += '<path d="M40,56 Q62,70 90,56" fill="none" stroke="#dde5ee" stroke-width="5" stroke-linecap="round"/>'
    s += circle(34, 42, 13, WHITE, sw)
    s += path("M22,41 L6,46 L22,50 Z", YELLOW, sw * 0.8)
    s += circle(16, 47, 1.6, RED, 0)
    s += circle(31, 39, 2.6, NAVY, 0) + circle(31.8, 38.2, 0.9, WHITE, 0)
    s += path("M66,64 l-4,6 M70,64 l-2,6", "none", 0, 'stroke="%s" stroke-width="3" stroke-linecap="round"' % ORANGE)
    s += wing_with_tip(near, "#c3cfdd", "#34405c", tip, 14, sw)
    return doc(120, 90, s)


def bird_big(frame):
    sw = 5
    s = ""
    if frame == 0:
        far = wing_d((110, 58), (132, 60), (146, 14), 0.12)
        tip = (154, 6)
        near = wing_d((84, 58), (128, 62), tip, 0.2, 4)
    else:
        far = wing_d((110, 76), (132, 74), (146, 110), 0.12)
        tip = (156, 123)
        near = wing_d((82, 74), (128, 74), tip, 0.2, 4)
    s += path(far, "#8f9fb5", sw)
    s += path("M140,62 L174,56 L170,70 L174,84 L140,80 Z", "#d7dfe9", sw)
    s += ellipse(104, 72, 44, 22, "#eef2f7", sw)
    s += '<path d="M70,80 Q104,98 140,80" fill="none" stroke="#d3dce8" stroke-width="6" stroke-linecap="round"/>'
    s += limb([(80, 64), (62, 52)], 20, "#eef2f7", sw)
    s += circle(54, 44, 15, "#eef2f7", sw)
    s += path("M62,30 q10,-6 14,2 q-8,-2 -10,6 Z", YELLOW, sw * 0.6)
    # the pelican's long bill and orange pouch
    s += path("M46,50 Q34,72 10,62 L8,58 L46,46 Z", ORANGE, sw * 0.9)
    s += path("M44,38 L6,54 L8,60 L48,50 Z", YELLOW, sw * 0.9)
    s += circle(52, 40, 3, NAVY, 0) + circle(53, 39, 1, WHITE, 0)
    s += wing_with_tip(near, "#b6c3d4", "#34405c", tip, 18, sw)
    return doc(180, 130, s)


def bird_small(frame):
    sw = 3.5
    s = ""
    if frame == 0:
        near = wing_d((30, 26), (46, 30), (62, 6), 0.25, 2)
    else:
        near = wing_d((30, 32), (46, 30), (64, 56), 0.25, 2)
    s += path("M50,26 L77,16 L60,30 L77,44 L50,34 Z", "#27478f", sw)
    s += ellipse(38, 30, 17, 8.5, "#2f5fb8", sw)
    s += path("M26,32 Q38,42 52,32 Q40,36 26,32 Z", WHITE, 0)
    s += circle(20, 27, 8.5, "#2f5fb8", sw)
    s += path("M13,30 Q18,36 25,33 L24,29 Z", ORANGE, 0)
    s += path("M13,25 L3,28 L13,30 Z", NAVY, sw * 0.5)
    s += circle(18, 25.5, 2, WHITE, 0) + circle(17.6, 25.6, 1.1, NAVY, 0)
    s += path(near, "#3a6fd0", sw)
    return doc(80, 60, s)


def diver(frame):
    sw = 4
    s = ""
    # a gannet folded into an arrow, plunging head-down
    if frame == 0:
        tips = ((30, 5), (70, 5))
    else:
        tips = ((12, 16), (88, 16))
    wl = wing_d((40, 74), (48, 46), tips[0], 0.12, 3)
    wr = wing_d((60, 74), (52, 46), tips[1], 0.12, 3)
    for x, y0 in ((24, 30), (76, 34), (50, 6)):
        dy = 0 if frame == 0 else 6
        s += ('<path d="M%d,%d v14" stroke="#fff" stroke-width="4" stroke-linecap="round" opacity="0.8"/>'
              % (x, y0 + dy))
    s += path("M44,34 L50,14 L56,34 Z", "#e7edf4", sw)
    s += wing_with_tip(wl, "#dfe7f0", "#34405c", tips[0], 13, sw)
    s += wing_with_tip(wr, "#dfe7f0", "#34405c", tips[1], 13, sw)
    s += ellipse(50, 60, 15, 25, WHITE, sw)
    s += shine(44, 52, 4, 11, 0.5)
    s += path("M44,92 L50,117 L56,92 Z", "#a3b6cc", sw * 0.8)
    s += circle(50, 86, 11.5, "#ffe39a", sw)
    for sx in (-1, 1):
        s += circle(50 + sx * 5, 86, 2.4, NAVY, 0)
        s += stroke_path("M%s,81 l%s,2" % (f(50 + sx * 9), f(-sx * 6)), 2.2, NAVY)
    return doc(100, 120, s)


# ========================================================= hazards, loot ==


def bomb():
    sw = 5
    s = ""
    s += stroke_path("M58,26 C62,16 68,14 73,17", 4, "#9a6a3a", sw * 0.6)
    s += circle(42, 54, 29, "#3b4566", sw)
    s += ('<path d="M22,66 A24,24 0 0 0 62,68" fill="none" stroke="#2a3250" stroke-width="7" '
          'stroke-linecap="round"/>')
    s += '<g transform="rotate(35 58 30)">' + rect(50, 22, 16, 12, 3, "#8d97ad", sw * 0.8) + "</g>"
    s += shine(32, 42, 10, 6, 0.55, -35) + circle(26, 52, 3, WHITE, 0, 'opacity="0.5"')
    spark = star_points(75, 16, 8, 11, 5)
    s += path(poly_d(spark), YELLOW, sw * 0.6)
    s += path(poly_d(star_points(75, 16, 6, 6, 3)), "#ff6a2b", 0)
    s += circle(75, 16, 2, WHITE, 0)
    return doc(90, 90, s)


def diamond_body(cx, cy, scale, sw):
    def P(x, y):
        return (cx + (x - 36) * scale, cy + (y - 36) * scale)
    top_l, top_r = P(22, 16), P(50, 16)
    g_l, g_r = P(8, 30), P(64, 30)
    bot = P(36, 64)
    mid_t1, mid_t2 = P(31, 16), P(41, 16)
    g_1, g_2, g_3 = P(22, 30), P(36, 30), P(50, 30)
    outline = [top_l, top_r, g_r, bot, g_l]
    s = path(poly_d(outline), CYAN, sw)
    s += '<path d="%s" fill="%s"/>' % (poly_d([top_l, mid_t1, g_1, g_l]), CYAN_LIGHT)
    s += '<path d="%s" fill="%s"/>' % (poly_d([mid_t1, mid_t2, g_2]), "#dffcff")
    s += '<path d="%s" fill="%s"/>' % (poly_d([mid_t2, top_r, g_r, g_3]), "#7ce8f6")
    s += '<path d="%s" fill="%s"/>' % (poly_d([g_l, g_1, bot]), "#7ce8f6")
    s += '<path d="%s" fill="%s"/>' % (poly_d([g_3, g_r, bot]), CYAN_DARK)
    s += '<path d="%s" fill="%s"/>' % (poly_d([g_2, g_3, bot]), "#27b9d6")
    lw = max(1.5, sw * 0.45)
    s += ('<path d="M%s,%s L%s,%s M%s,%s L%s,%s L%s,%s L%s,%s L%s,%s M%s,%s L%s,%s" fill="none" '
          'stroke="%s" stroke-width="%s" stroke-linejoin="round" opacity="0.55"/>' % tuple(
              [f(v) for v in (g_l + g_r + mid_t1 + g_1 + bot + g_3 + mid_t2 + g_2 + bot)] +
              [NAVY, f(lw)]))
    s += path(poly_d(outline), "none", 0, 'stroke="%s" stroke-width="%s" stroke-linejoin="round"'
              % (NAVY, f(sw)))
    return s


def sparkle_d(cx, cy, r, k=0.18):
    i = r * k
    return ("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Z" % tuple(f(v) for v in (
        cx, cy - r, cx + i, cy - i, cx + r, cy, cx + i, cy + i, cx, cy + r,
        cx - i, cy + i, cx - r, cy, cx - i, cy - i, cx, cy - r)))


def pickup_diamond():
    s = circle(36, 38, 30, "#c9f8ff", 0, 'opacity="0.35"')
    s += diamond_body(36, 39, 0.95, 4)
    s += path(sparkle_d(56, 14, 11), WHITE, 2)
    s += path(sparkle_d(14, 56, 6), WHITE, 1.5)
    return doc(72, 72, s)


def powerup():
    g = uid("pu")
    s = defs(rad_grad(g, [(0, "#ffffff"), (0.55, "#c7f1ff"), (1, "#6cc8f2")], 0.4, 0.35, 0.7))
    s += circle(42, 42, 40, "#bfefff", 0, 'opacity="0.45"')
    s += circle(42, 42, 33, "url(#%s)" % g, 4)
    sw = 3.5
    # hourglass: two glass bulbs between wooden caps
    glass = "M30,22 L54,22 C54,34 46,38 45,42 C46,46 54,50 54,62 L30,62 C30,50 38,46 39,42 C38,38 30,34 30,22 Z"
    s += path(glass, "#f4fbff", sw)
    s += path("M34,30 L50,30 C48,36 44,38 42,41 C40,38 36,36 34,30 Z", YELLOW, 0)
    s += path("M33,60 C34,52 40,50 42,46 C44,50 50,52 51,60 Z", YELLOW, 0)
    s += '<path d="M42,42 v10" stroke="%s" stroke-width="2"/>' % YELLOW_DARK
    s += rect(26, 16, 32, 7, 3, WOOD, sw)
    s += rect(26, 61, 32, 7, 3, WOOD, sw)
    s += shine(30, 24, 9, 5, 0.8, -40)
    s += path(sparkle_d(66, 18, 8), WHITE, 1.5)
    return doc(84, 84, s)


def feather(cx, cy, rot, scale=1.0):
    d = "M0,-16 C8,-8 8,8 0,16 C-8,8 -8,-8 0,-16 Z"
    body = path(d, WHITE, 3) + '<path d="M0,-14 V20" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>' % NAVY
    body += '<path d="M0,-6 l-4,-3 M0,2 l4,-3 M0,8 l-4,-3" stroke="#c5d3e4" stroke-width="2" stroke-linecap="round"/>'
    return group(body, "translate(%s %s) rotate(%s) scale(%s)" % (f(cx), f(cy), f(rot), f(scale)))


def fx_dust():
    s = ""
    ring = [(0, 26), (45, 22), (90, 28), (135, 20), (180, 26), (225, 22), (270, 30), (315, 20)]
    puffs = [(100 + 46 * math.cos(math.radians(a)), 102 + 40 * math.sin(math.radians(a)), r)
             for a, r in ring]
    # back puffs first so each one in front shows its own rim
    for x, y, r in [(100, 100, 36)] + sorted(puffs, key=lambda p: p[1]):
        s += circle(x, y, r, "#e8d9bc", 4)
        s += circle(x - r * 0.08, y - r * 0.14, r * 0.82, "#fbf3e2", 0)
    s += shine(80, 66, 12, 5, 0.8, -20)
    s += feather(28, 34, -35) + feather(172, 40, 40, 0.9) + feather(164, 170, 120, 0.8)
    s += feather(34, 168, -120, 0.75)
    for x, y, r in ((18, 100, 5), (184, 110, 4), (100, 14, 5), (110, 188, 4)):
        s += circle(x, y, r, "#f8efdc", 3)
    return doc(200, 200, s)


def fx_splash():
    sw = 4
    # crown of water: valleys and tips, left to right
    xs = [34, 50, 66, 84, 102, 120, 138, 156, 174, 190, 206]
    ys = [176, 92, 150, 60, 140, 40, 140, 60, 150, 92, 176]
    d = "M24,186 L%s,%s" % (xs[0], ys[0])
    for i in range(1, len(xs) - 1, 2):
        tx, ty = xs[i], ys[i]
        vx, vy = xs[i + 1], ys[i + 1]
        d += " C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s" % tuple(f(v) for v in (
            tx - 8, (ty + ys[i - 1]) / 2, tx - 8, ty, tx, ty,
            tx + 8, ty, tx + 8, (ty + vy) / 2, vx, vy))
    d += " L216,186 Z"
    s = path(d, "#8fe3ee", sw)
    inner = "M60,186 C70,160 84,120 96,110 C104,130 110,90 120,78 C130,90 136,130 144,110 C156,120 170,160 180,186 Z"
    s += path(inner, "#d7f8fb", 0)
    s += ellipse(120, 184, 98, 12, FOAM, sw)
    drops = [(40, 60, 7), (92, 26, 6), (150, 20, 8), (200, 56, 6), (20, 130, 5), (222, 124, 5),
             (120, 17, 5)]
    for x, y, r in drops:
        s += path("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % tuple(f(v) for v in (
            x, y - r * 1.8, x + r * 1.2, y - r * 0.2, x + r, y + r, x, y + r,
            x - r, y + r, x - r * 1.2, y - r * 0.2, x, y - r * 1.8)), "#bdf0f5", 3)
    s += shine(104, 96, 4, 14, 0.7, 15) + shine(66, 140, 3, 10, 0.6, 20)
    return doc(240, 200, s)


def fx_explosion():
    jit = [1.0, 1.0, 0.9, 1.05, 1.08, 0.95, 0.92, 1.0, 1.04, 0.98, 0.9, 1.06]
    smoke = [(44, 60, 24), (196, 58, 22), (40, 184, 22), (200, 186, 26), (120, 26, 18)]
    s = blob(smoke, "#8b8fa6", 4, shade="#6f7390", light="#a5a9bd")
    s += path(poly_d(star_points(120, 120, 12, 110, 74, jitter=jit)), "#f2493a", 5)
    s += path(poly_d(star_points(120, 120, 12, 86, 58, rot=-75, jitter=jit[::-1])), ORANGE, 0)
    s += path(poly_d(star_points(120, 120, 10, 62, 42, rot=-90, jitter=jit)), YELLOW, 0)
    s += circle(120, 120, 30, "#fff3b0", 0)
    s += shine(104, 100, 12, 7, 0.7, -30)
    for x, y, r in ((20, 120, 6), (222, 112, 7), (120, 226, 6), (70, 214, 4), (176, 18, 5)):
        s += circle(x, y, r, YELLOW, 3)
    return doc(240, 240, s)


def fx_sparkle():
    s = circle(32, 32, 16, "#fff7c2", 0, 'opacity="0.45"')
    s += path(sparkle_d(32, 32, 27), WHITE, 2.5, stroke="#f5b62f")
    s += circle(32, 32, 3.5, "#fff3a0", 0)
    return doc(64, 64, s)


# ==================================================================== UI ==


def heart_d(cx, cy, s):
    return ("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % tuple(
        f(v) for v in (cx, cy + 30 * s,
                       cx - 10 * s, cy + 20 * s, cx - 36 * s, cy + 6 * s, cx - 36 * s, cy - 12 * s,
                       cx - 36 * s, cy - 34 * s, cx - 8 * s, cy - 36 * s, cx, cy - 18 * s,
                       cx + 8 * s, cy - 36 * s, cx + 36 * s, cy - 34 * s, cx + 36 * s, cy - 12 * s,
                       cx + 36 * s, cy + 6 * s, cx + 10 * s, cy + 20 * s, cx, cy + 30 * s)))


def heart():
    s = path(heart_d(45, 41, 1.05), "#ef3b55", 5)
    s += path("M18,40 C20,56 36,64 45,71 C54,64 70,56 72,40 C64,58 26,58 18,40 Z", "#c92a45", 0)
    s += shine(28, 24, 10, 6, 0.6, -35)
    return doc(90, 80, s)


# A lost heart: the same outline around a dark, see-through inside, drawn behind each heart of the
# HUD so that a dimmed heart reads as empty over sky and cloud alike.
def heart_empty():
    s = path(heart_d(45, 41, 1.05), "#0d1e3c", 5, 'fill-opacity="0.22"')
    s += path("M24,30 C26,22 34,20 38,24", "none", 0,
              'stroke="#ffffff" stroke-opacity="0.35" stroke-width="4" stroke-linecap="round"')
    return doc(90, 80, s)


# The keyboard focus: a bright ring with a dark rim, drawn around the focused button.
def focus_ring(w, h):
    r = h / 2 - 8
    s = rect(8, 8, w - 16, h - 16, r, "none", 0, 'stroke="%s" stroke-width="16"' % NAVY)
    s += rect(8, 8, w - 16, h - 16, r, "none", 0, 'stroke="%s" stroke-width="8"' % YELLOW)
    return doc(w, h, s)


def diamond_icon():
    return doc(60, 60, diamond_body(30, 31, 0.8, 3.5))


def panel():
    s = rect(12, 26, 876, 866, 64, "#0d1e3c", 0, 'opacity="0.25"')
    s += rect(8, 8, 884, 866, 64, CREAM, 6)
    s += rect(30, 30, 840, 822, 46, "none", 0, 'stroke="%s" stroke-width="5"' % CREAM_DARK)
    s += shine(220, 22, 160, 5, 0.7)
    return doc(900, 900, s)


BUTTON_COLOURS = {
    "orange": (ORANGE, ORANGE_DARK),
    "green": (GREEN, GREEN_DARK),
    "blue": (BLUE, BLUE_DARK),
    "red": (RED, RED_DARK),
    "red-pressed": (RED_DARK, RED_DEEP),
}


def pill(w, h, colour, pressed=False, depth=12):
    main, dark = BUTTON_COLOURS[colour]
    sw = 6
    x, y = sw / 2 + 2, sw / 2 + 2
    W, H = w - 2 * x, h - 2 * y
    r = H / 2
    s = rect(x, y, W, H, r, dark, sw / 2)
    inset = sw / 2
    if pressed:
        face_y, face_h = y + inset + 3, H - 2 * inset - 3
    else:
        face_y, face_h = y + inset, H - 2 * inset - depth
    s += rect(x + inset, face_y, W - 2 * inset, face_h, face_h / 2, main, 0)
    s += rect(x + r * 0.6, face_y + 6, W - 1.2 * r, face_h * 0.28, face_h * 0.14, WHITE, 0,
              'opacity="0.35"')
    return s, face_y + face_h / 2


def button(colour):
    s, _ = pill(420, 140, colour)
    return doc(420, 140, s)


ROUND_COLOURS = {
    "blue": (BLUE, BLUE_DARK), "green": (GREEN, GREEN_DARK), "red": (RED, RED_DARK),
    "orange": (ORANGE, ORANGE_DARK), "yellow": ("#ffbf2e", "#d98a16"),
}


def round_base(colour="blue"):
    main, dark = ROUND_COLOURS[colour]
    s = circle(75, 75, 68, dark, 3.5)
    s += circle(75, 71, 64, main, 0)
    s += ellipse(75, 36, 34, 12, WHITE, 0, 'opacity="0.3"')
    return s


def W(d, sw=3.5):
    """White icon shape with the navy outline."""
    return path(d, WHITE, sw)


def WL(d, width, sw=3.5):
    """White icon stroke with the navy outline."""
    return stroke_path(d, width, WHITE, sw)


def gear_d(cx, cy, n, R, r, hole):
    pts_ = []
    step = 2 * math.pi / n
    for i in range(n):
        a = i * step
        for da, rr in ((-0.5, r), (-0.28, R), (0.28, R), (0.5, r)):
            ang = a + da * step * 0.9
            pts_.append((cx + rr * math.cos(ang), cy + rr * math.sin(ang)))
    d = poly_d(pts_)
    d += " M%s,%s a%s,%s 0 1 0 %s,0 a%s,%s 0 1 0 %s,0 Z" % (
        f(cx - hole), f(cy), f(hole), f(hole), f(2 * hole), f(hole), f(hole), f(-2 * hole))
    return d


def arrow_head(x, y, dx, dy, size):
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    nx, ny = -dy, dx
    tip = (x + dx * size, y + dy * size)
    a = (x + nx * size * 0.95 - dx * size * 0.3, y + ny * size * 0.95 - dy * size * 0.3)
    b = (x - nx * size * 0.95 - dx * size * 0.3, y - ny * size * 0.95 - dy * size * 0.3)
    return poly_d([tip, a, b])


def speaker():
    return W("M46,60 L58,60 L76,44 L76,100 L58,84 L46,84 Z")


def handset():
    """A phone standing up, with its screen and button in navy."""
    return (rect(59, 42, 32, 58, 7, WHITE, 3.5)
            + rect(64, 49, 22, 38, 2.5, NAVY, 0, 'opacity="0.85"')
            + circle(75, 93.5, 2.6, NAVY, 0))


def person(cx, cy, s=1.0):
    d = ("M%s,%s C%s,%s %s,%s %s,%s L%s,%s C%s,%s %s,%s %s,%s Z" % tuple(f(v) for v in (
        cx - 22 * s, cy + 24 * s, cx - 22 * s, cy + 4 * s, cx - 12 * s, cy - 2 * s, cx, cy - 2 * s,
        cx, cy - 2 * s, cx + 12 * s, cy - 2 * s, cx + 22 * s, cy + 4 * s, cx + 22 * s, cy + 24 * s)))
    return W(d) + W("M%s,%s a%s,%s 0 1 0 0.1,0 Z" % (f(cx), f(cy - 28 * s), f(13 * s), f(13 * s)))


def icon_shape(name):
    cx, cy = 75, 71
    if name == "play":
        return W("M62,46 L100,71 L62,96 Z", 4)
    if name == "pause":
        return W("M54,48 h14 v46 h-14 Z M82,48 h14 v46 h-14 Z", 4)
    if name == "home":
        return W("M75,40 L106,68 L96,68 L96,100 L82,100 L82,82 L68,82 L68,100 L54,100 L54,68 L44,68 Z")
    if name == "settings":
        return W(gear_d(cx, cy, 8, 36, 27, 11), 3.5).replace("<path ", '<path fill-rule="evenodd" ')
    if name == "sound-on":
        return (speaker() + WL("M86,58 Q94,72 86,86", 6) + WL("M96,48 Q110,72 96,96", 6))
    if name == "sound-off":
        return (speaker() + WL("M88,60 L108,84 M108,60 L88,84", 7))
    if name == "vibrate-on":
        return (handset() + WL("M49,58 Q43,71 49,84", 5) + WL("M39,52 Q30,71 39,90", 5)
                + WL("M101,58 Q107,71 101,84", 5) + WL("M111,52 Q120,71 111,90", 5))
    if name == "vibrate-off":
        return handset() + WL("M46,42 L104,100", 7)
    if name == "characters":
        return person(94, 78, 0.75) + person(70, 76, 1.0)
    if name == "left":
        return W("M44,71 L74,44 L74,60 L104,60 L104,82 L74,82 L74,98 Z", 4)
    if name == "right":
        return W("M106,71 L76,44 L76,60 L46,60 L46,82 L76,82 L76,98 Z", 4)
    if name == "share":
        return (WL("M96,48 L54,71 L96,94", 6) + W("M96,48 m-11,0 a11,11 0 1 0 22,0 a11,11 0 1 0 -22,0 Z")
                + W("M54,71 m-11,0 a11,11 0 1 0 22,0 a11,11 0 1 0 -22,0 Z")
                + W("M96,94 m-11,0 a11,11 0 1 0 22,0 a11,11 0 1 0 -22,0 Z"))
    if name == "leaderboard":
        s = W("M44,78 h20 v24 h-20 Z") + W("M86,70 h20 v32 h-20 Z") + W("M64,56 h22 v46 h-22 Z")
        s += path(poly_d(star_points(75, 38, 5, 12, 5)), YELLOW, 3)
        return s
    if name == "noads":
        s = ('<text x="75" y="86" font-family="%s" font-weight="bold" font-size="40" '
             'text-anchor="middle" fill="#fff" stroke="%s" stroke-width="7" paint-order="stroke" '
             'stroke-linejoin="round">AD</text>' % (FONT, NAVY))
        s += WL("M75,71 m-36,0 a36,36 0 1 0 72,0 a36,36 0 1 0 -72,0", 8)
        s += WL("M50,46 L100,96", 8)
        return s
    if name == "video":
        return (W("M40,52 h46 a6,6 0 0 1 6,6 v26 a6,6 0 0 1 -6,6 h-46 a6,6 0 0 1 -6,-6 v-26 "
                  "a6,6 0 0 1 6,-6 Z") + W("M94,66 L114,54 L114,88 L94,76 Z"))
    if name == "close":
        return WL("M54,50 L96,92 M96,50 L54,92", 13)
    if name == "replay":
        r = 24
        a1, a2 = math.radians(-40), math.radians(250)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        x2, y2 = cx + r * math.cos(a2), cy + r * math.sin(a2)
        d = "M%s,%s A%d,%d 0 1 1 %s,%s" % (f(x1), f(y1), r, r, f(x2), f(y2))
        head = arrow_head(x2, y2, -math.sin(a2) * -1 * -1, math.cos(a2), 13)
        return WL(d, 10) + W(head)
    if name == "records":
        s = W("M52,44 h46 v14 a23,23 0 0 1 -46,0 Z")
        s += WL("M52,50 q-14,0 -14,12 q0,12 16,14", 5) + WL("M98,50 q14,0 14,12 q0,12 -16,14", 5)
        s += W("M70,80 h10 v10 h-10 Z") + W("M58,90 h34 v10 h-34 Z")
        s += path(poly_d(star_points(75, 58, 5, 9, 4)), YELLOW, 2)
        return s
    raise KeyError(name)


ICONS = {
    "play": "green", "pause": "blue", "home": "blue", "settings": "blue",
    "sound-on": "blue", "sound-off": "blue", "vibrate-on": "blue", "vibrate-off": "blue",
    "characters": "orange", "left": "blue",
    "right": "blue", "share": "blue", "leaderboard": "yellow", "noads": "red",
    "video": "orange", "close": "red", "replay": "green", "records": "yellow",
}


def icon(name):
    return doc(150, 150, round_base(ICONS[name]) + icon_shape(name))


def button_round():
    return doc(150, 150, round_base("blue"))


def logo_diver(sw=4.5):
    """Walter stretched out in a dive, drawn pointing right around (0, 0)."""
    d = limb([(-28, -4), (-62, -8)], 11, SKIN, sw)
    d += limb([(-28, 4), (-62, 8)], 11, SKIN, sw)
    d += ellipse(-68, -9, 7, 5, SKIN, sw) + ellipse(-68, 9, 7, 5, SKIN, sw)
    d += rect(-34, -13, 42, 26, 12, WHITE, sw)
    d += clipped('<rect x="-34" y="-13" width="42" height="26" rx="12"/>',
                 "".join('<rect x="%d" y="-20" width="5" height="40" fill="%s"/>' % (x, RED)
                         for x in range(-30, 8, 10)))
    d += limb([(2, -9), (44, -9)], 10, SKIN, sw)
    d += circle(20, 4, 15, SKIN, sw)
    d += path("M7,-3 C8,-16 28,-18 34,-4 C26,-8 16,-8 7,-3 Z", "#7a4526", sw * 0.8)
    d += circle(27, 6, 2.2, NAVY, 0) + ellipse(25, 11, 3, 2, CHEEK, 0, 'opacity="0.7"')
    d += limb([(2, 7), (44, -3)], 10, SKIN, sw)
    d += circle(50, -7, 6.5, SKIN, sw)
    return d


def logo_body():
    s = ""
    g = uid("lg")
    s += defs(lin_grad(g, [(0, "#fff27a"), (0.55, YELLOW), (1, ORANGE)]))
    # the sea the word floats in
    x0, w = 70, 660
    top, y0 = sine_top(w, 204, 9, 110)
    bottom = " L%d,252 Q%d,292 %d,292 L40,292 Q0,292 0,252 Z" % (w, w, w - 40)
    band = "M0,%s%s%s" % (f(y0), top, bottom)
    top2, y02 = sine_top(w, 244, 7, 82.5, 1.3)
    waves = path(band, SEA_TOP, 5)
    waves += clipped('<path d="%s"/>' % band,
                     '<path d="M0,%s%s%s" fill="%s"/>' % (f(y02), top2, bottom, SEA_MID))
    ftop, fy0 = sine_top(w - 40, 214, 8, 110)
    waves += group('<path d="M0,%s%s" fill="none" stroke="%s" stroke-width="6" '
                   'stroke-linecap="round" opacity="0.9"/>' % (f(fy0), ftop, SEA_LIGHT),
                   "translate(20 0)")
    for x in (40, 150, 260, 370, 480, 590):
        waves += '<path d="M%d,206 q16,-7 32,0" fill="none" stroke="%s" stroke-width="6" ' \
                 'stroke-linecap="round"/>' % (x, FOAM)
    s += group(waves, "translate(%d 0)" % x0)
    # the word: drop shadow, thick navy outline, warm gradient fill
    txt = ('font-family="%s" font-weight="bold" font-size="120" text-anchor="middle"' % FONT)
    s += ('<text x="405" y="236" %s fill="#0d1e3c" opacity="0.35" stroke="#0d1e3c" '
          'stroke-width="22" stroke-linejoin="round">SEAWARD</text>' % txt)
    s += ('<text x="400" y="228" %s fill="url(#%s)" stroke="%s" stroke-width="20" '
          'stroke-linejoin="round" paint-order="stroke">SEAWARD</text>' % (txt, g, NAVY))
    # the diver's leap over the word
    s += ('<path d="M120,150 C170,70 300,24 440,40" fill="none" stroke="#fff" stroke-width="7" '
          'stroke-linecap="round" stroke-dasharray="1 17"/>')
    s += group(logo_diver(), "translate(560 70) rotate(26) scale(1.4)")
    s += path(sparkle_d(700, 36, 18), WHITE, 2.5)
    s += path(sparkle_d(88, 96, 12), WHITE, 2)
    s += path(sparkle_d(745, 120, 9), WHITE, 2)
    return s


def logo():
    return doc(800, 300, logo_body())


def hand():
    sw = 4.5
    s = ""
    # tap rings above the fingertip
    for r in (13, 23):
        a1, a2 = math.radians(205), math.radians(335)
        s += WL("M%s,%s A%d,%d 0 0 1 %s,%s" % (f(62 + r * math.cos(a1)), f(32 + r * math.sin(a1)),
                                              r, r, f(62 + r * math.cos(a2)), f(32 + r * math.sin(a2))),
                5, 3)
    s += rect(50, 30, 24, 70, 12, WHITE, sw)  # the pointing finger
    s += '<rect x="55" y="36" width="5" height="30" rx="2.5" fill="%s"/>' % METAL_SHADE
    for x in (74, 92, 108):
        s += rect(x, 72, 20, 34, 10, WHITE, sw)
    s += rect(44, 86, 82, 56, 24, WHITE, sw)  # the fist
    s += path("M48,98 C34,100 34,122 52,124 L82,120 C92,118 92,106 82,104 Z", WHITE, sw)
    s += rect(60, 134, 56, 20, 6, "#8fc6ef", sw)
    s += '<path d="M64,140 h48" stroke="#fff" stroke-width="3" stroke-linecap="round" opacity="0.6"/>'
    return doc(140, 160, s)


def checkpoint():
    s = circle(100, 104, 88, "#0d1e3c", 0, 'opacity="0.25"')
    s += circle(100, 98, 88, ORANGE, 5)
    s += circle(100, 98, 72, YELLOW, 4)
    s += shine(78, 52, 30, 10, 0.45, -20)
    # chequered flag on a pole
    flag = "M78,50 C96,40 112,60 138,48 L138,100 C112,112 96,92 78,102 Z"
    squares = ""
    for i in range(6):
        for j in range(5):
            if (i + j) % 2 == 0:
                squares += '<rect x="%d" y="%d" width="10" height="13" fill="%s"/>' % (
                    78 + i * 10, 38 + j * 13 + (i % 2) * 0, NAVY)
    s += path(flag, WHITE, 4)
    s += clipped('<path d="%s"/>' % flag,
                 '<g transform="skewY(-6) translate(0 8)">%s</g>' % squares)
    s += path(flag, "none", 0, 'stroke="%s" stroke-width="4" stroke-linejoin="round"' % NAVY)
    s += limb([(74, 44), (74, 150)], 7, "#8a5a34", 3)
    s += circle(74, 42, 6, YELLOW, 3)
    return doc(200, 200, s)


def white():
    return doc(8, 8, '<rect width="8" height="8" fill="#fff"/>')


# ================================================================ digits ==

DIGIT_SIZE = 118
DIGIT_BASE = 108


# The M is drawn as a path: scaled text is misplaced by rsvg, and the font's
# own M is too wide for the 90 px cell.
M_D = "M14,108 L14,21 L35,21 L45,60 L55,21 L76,21 L76,108 L61,108 L61,50 L51,88 L39,88 L29,50 L29,108 Z"


def glyph(ch):
    fid = uid("bl")
    txt = ('font-family="%s" font-weight="bold" font-size="%d" text-anchor="middle"'
           % (FONT_COND, DIGIT_SIZE))
    s = ('<filter id="%s" x="-20%%" y="-20%%" width="140%%" height="140%%">'
         '<feGaussianBlur stdDeviation="2.2"/></filter>' % fid)
    if ch == "M":
        s += ('<path d="%s" transform="translate(3 5)" fill="#0d1e3c" stroke="#0d1e3c" '
              'stroke-width="12" stroke-linejoin="round" opacity="0.4" filter="url(#%s)"/>'
              % (M_D, fid))
        s += ('<path d="%s" fill="#fff" stroke="%s" stroke-width="10" stroke-linejoin="round" '
              'paint-order="stroke"/>' % (M_D, NAVY))
        return doc(90, 130, s)
    s += ('<text x="48" y="%d" %s fill="#0d1e3c" stroke="#0d1e3c" stroke-width="12" '
          'stroke-linejoin="round" opacity="0.4" filter="url(#%s)">%s</text>'
          % (DIGIT_BASE + 5, txt, fid, ch))
    s += ('<text x="45" y="%d" %s fill="#fff" stroke="%s" stroke-width="10" '
          'stroke-linejoin="round" paint-order="stroke">%s</text>' % (DIGIT_BASE, txt, NAVY, ch))
    return doc(90, 130, s)


# ======================================================= dialog buttons ==


def check_d(cx, cy):
    return "M%s,%s L%s,%s L%s,%s" % tuple(f(v) for v in (cx - 20, cy, cx - 6, cy + 14, cx + 20, cy - 14))


def dialog_button(kind):
    if kind == "yes":
        s, cy = pill(300, 120, "green", depth=10)
        s += WL(check_d(150, cy), 12, 4)
    else:
        pressed = kind == "no-pressed"
        s, cy = pill(300, 120, "red-pressed" if pressed else "red", pressed=pressed, depth=10)
        s += WL("M%s,%s l28,28 M%s,%s l-28,28" % (f(136), f(cy - 14), f(164), f(cy - 14)), 12, 4)
    return doc(300, 120, s)


# ============================================================ share card ==


def share_img():
    s = ""
    g = uid("ssky")
    s += defs(lin_grad(g, [(0, SKY_TOP), (0.55, SKY_MID), (0.8, SKY_LOW), (1, SKY_HORIZON)]))
    s += '<rect width="1080" height="1080" fill="url(#%s)"/>' % g
    s += group(cloud_body(0), "translate(680 300) scale(0.8)")
    s += group(cloud_body(2), "translate(-60 700) scale(0.9)")
    s += group(cloud_body(1), "translate(60 330) scale(0.6)")
    # ladder rising from a rock on the right, with Walter on top
    lx, surface, deck = 930, 860, 400
    base_top = surface - 104
    lad = ""
    y = base_top + 30
    while y > deck:
        lad += group(ladder_segment_body(), "translate(%d %d)" % (lx - 60, y - 530))
        y -= 530
    s += clipped('<rect x="%d" y="%d" width="140" height="%d"/>' % (lx - 70, deck + 60, base_top - deck),
                 lad)
    s += group(LADDER_TOP_BODY(), "translate(%d %d)" % (lx - 130, deck))
    s += group(walter(POSE_UP, 4), "translate(%d %d)" % (lx - 60, deck + 40 - 154))
    s += group(ladder_base_body(), "translate(%d %d)" % (lx - 150, base_top))
    s += group(sea_body(1200, 300), "translate(0 %d)" % (surface - 30))
    s += group(wave_body(1200), "translate(0 %d)" % (surface - 44), 'opacity="0.9"')
    s += group(SKY_GULL_BODY, "translate(760 70)") + group(SKY_GULL_BODY, "translate(840 120) scale(0.7)")
    # the light band the game writes the height into
    s += '<rect x="0" y="470" width="1080" height="230" fill="#fffaf0" opacity="0.82"/>'
    s += '<rect x="0" y="470" width="1080" height="6" fill="#fff"/>'
    s += '<rect x="0" y="694" width="1080" height="6" fill="#fff"/>'
    s += group(logo_body(), "translate(60 40) scale(0.85)")
    return doc(1080, 1080, s)


def LADDER_TOP_BODY():
    svg = ladder_top()
    return svg[svg.index(">") + 1:svg.rindex("</svg>")]


# ================================================================ badges ==
# One medal per achievement: a ribbon, a rim in the goal's colour and an emblem of its own.

BADGE_RIMS = {
    "bronze": ("#e39a5b", "#b86a32"), "silver": ("#dfe8f2", "#9fb2c8"),
    "gold": (YELLOW, YELLOW_DARK), "sky": (BLUE, BLUE_DARK), "sea": (SEA_TOP, SEA_MID),
    "red": (RED, RED_DARK), "green": (GREEN, GREEN_DARK), "cyan": (CYAN, CYAN_DARK),
    "orange": (ORANGE, ORANGE_DARK),
}


def badge_base(rim, ribbon):
    main, dark = BADGE_RIMS[rim]
    s = path("M62,120 L46,190 L70,176 L84,196 L96,128 Z", ribbon, 4)
    s += path("M138,120 L154,190 L130,176 L116,196 L104,128 Z", ribbon, 4)
    s += path(poly_d(star_points(100, 92, 16, 84, 74)), dark, 4)
    s += circle(100, 92, 68, main, 0)
    s += circle(100, 92, 56, CREAM, 4)
    s += ellipse(100, 56, 34, 10, WHITE, 0, 'opacity="0.5"')
    return s


def badge_number(text, size, y=110, colour=NAVY, x=100, edge="#fff"):
    return ('<text x="%s" y="%d" font-family="%s" font-weight="bold" font-size="%d" '
            'text-anchor="middle" fill="%s" stroke="%s" stroke-width="6" paint-order="stroke" '
            'stroke-linejoin="round">%s</text>' % (f(x), y, FONT_COND, size, colour, edge, text))


def drop_d(cx, cy, s):
    return ("M%s,%s C%s,%s %s,%s %s,%s A%s,%s 0 1 1 %s,%s C%s,%s %s,%s %s,%s Z" % tuple(f(v) for v in (
        cx, cy - 22 * s, cx + 4 * s, cy - 12 * s, cx + 14 * s, cy - 2 * s, cx + 14 * s, cy + 6 * s,
        14 * s, 14 * s, cx - 14 * s, cy + 6 * s, cx - 14 * s, cy - 2 * s, cx - 4 * s, cy - 12 * s,
        cx, cy - 22 * s)))


def mini_ladder(x, top, bottom, w=26):
    s = limb([(x, top), (x, bottom)], 5, WOOD, 3) + limb([(x + w, top), (x + w, bottom)], 5, WOOD, 3)
    y = top + 8
    while y < bottom - 4:
        s += line([(x, y), (x + w, y)], 4, WOOD_DARK)
        y += 12
    return s


def bird_mark(cx, cy, s, col=NAVY):
    return stroke_path("M%s,%s q%s,%s %s,%s q%s,%s %s,%s" % tuple(f(v) for v in (
        cx - 14 * s, cy, 7 * s, -8 * s, 14 * s, 0, 7 * s, -8 * s, 14 * s, 0)), 4 * s, col)


def badge(kind):
    if kind == "FirstSplash":
        s = badge_base("sky", BLUE_DARK)
        s += path(drop_d(100, 84, 1.5), CYAN, 4) + shine(94, 84, 5, 9, 0.7, 20)
        s += path(drop_d(70, 112, 0.7), CYAN_LIGHT, 3) + path(drop_d(130, 112, 0.7), CYAN_LIGHT, 3)
        s += stroke_path("M62,128 Q100,140 138,128", 6, SEA_TOP, 3)
    elif kind in ("Dives10", "Dives100", "Dives1000"):
        rim = {"Dives10": "bronze", "Dives100": "silver", "Dives1000": "gold"}[kind]
        number = kind[5:]
        s = badge_base(rim, {"bronze": RED, "silver": BLUE, "gold": RED_DARK}[rim])
        s += stroke_path("M100,44 L100,64", 6, SEA_MID, 3) + path(arrow_head(100, 62, 0, 1, 9), SEA_MID, 3)
        s += badge_number(number, {"10": 50, "100": 44, "1000": 34}[number], 116)
        if kind == "Dives1000":
            s += path("M76,136 L80,124 L90,132 L100,120 L110,132 L120,124 L124,136 Z", YELLOW, 3)
    elif kind.startswith("Height"):
        metres = kind[6:]
        rim = {"100": "sea", "300": "cyan", "500": "orange"}[metres]
        s = badge_base(rim, {"100": SEA_MID, "300": CYAN_DARK, "500": ORANGE_DARK}[metres])
        s += mini_ladder(122, 50, 136, 18)
        if metres != "100":
            s += group(cloud_body(2), "translate(56 40) scale(0.26)")
        if metres == "500":
            s += path(poly_d(star_points(70, 56, 5, 11, 5)), YELLOW, 3)
        s += badge_number(metres, 34, 112, x=88) + badge_number("m", 22, 132, x=88)
    elif kind == "Untouched200":
        s = badge_base("red", RED_DARK)
        s += path("M100,42 L134,54 L132,96 Q126,122 100,138 Q74,122 68,96 L66,54 Z", BLUE, 4)
        s += path(heart_d(100, 88, 0.62), "#ef3b55", 3) + shine(90, 78, 6, 4, 0.7, -30)
        s += badge_number("200", 24, 128, WHITE, edge=NAVY)
    elif kind == "Streak7":
        s = badge_base("green", GREEN_DARK)
        s += rect(64, 52, 72, 76, 10, WHITE, 4) + rect(64, 52, 72, 20, 8, RED, 0)
        s += line([(80, 46), (80, 58)], 6, NAVY) + line([(120, 46), (120, 58)], 6, NAVY)
        s += badge_number("7", 54, 122, GREEN_DARK)
    elif kind == "AllDivers":
        s = badge_base("orange", BLUE)
        for cx, col in ((70, RED), (130, GREEN), (100, YELLOW)):
            big = cx == 100
            s += circle(cx, 76 if big else 84, 15 if big else 12, SKIN, 3.5)
            s += path("M%s,%s q%s,%s %s,0 v%s h%s Z" % tuple(f(v) for v in (
                cx - (20 if big else 16), 128, (20 if big else 16), -44 if big else -34,
                2 * (20 if big else 16), 4, -2 * (20 if big else 16))), col, 3.5)
    elif kind == "Diamonds1000":
        s = badge_base("cyan", CYAN_DARK)
        s += diamond_body(80, 104, 0.75, 3) + diamond_body(120, 104, 0.75, 3)
        s += diamond_body(100, 78, 0.95, 3.5)
        s += badge_number("1000", 26, 140)
    elif kind == "SlowMoBirds":
        s = badge_base("silver", SEA_MID)
        s += path("M80,46 h40 v6 q0,22 -16,34 q16,12 16,34 v6 h-40 v-6 q0,-22 16,-34 q-16,-12 -16,-34 Z",
                  CREAM_DARK, 4)
        s += path("M86,112 q14,-16 28,0 v8 h-28 Z", ORANGE_LIGHT, 0)
        s += path("M90,58 h20 q-4,14 -10,20 q-6,-6 -10,-20 Z", ORANGE_LIGHT, 0)
        s += bird_mark(60, 70, 1.0) + bird_mark(140, 92, 1.0) + bird_mark(62, 116, 0.9)
    else:
        raise KeyError(kind)
    return doc(200, 200, s)


BADGES = ["FirstSplash", "Dives10", "Dives100", "Dives1000", "Height100", "Height300", "Height500",
          "Untouched200", "Streak7", "AllDivers", "Diamonds1000", "SlowMoBirds"]


# ============================================================= catalogue ==


def catalogue():
    items = [
        ("Sky/sky", 900, 1600, sky),
        ("Sky/cloud-0", 320, 160, lambda: cloud(0)),
        ("Sky/cloud-1", 320, 160, lambda: cloud(1)),
        ("Sky/cloud-2", 320, 160, lambda: cloud(2)),
        ("Sky/gull", 80, 40, sky_gull),
        ("Sea/sea", 1200, 700, sea),
        ("Sea/wave", 1200, 80, wave),
        ("Ladder/segment", 120, 530, ladder_segment),
        ("Ladder/top", 260, 70, ladder_top),
        ("Ladder/base", 300, 200, ladder_base),
        ("Ladder/label", 150, 64, ladder_label),
    ]
    for name, fn in CHARACTERS:
        items.append(("Players/%s-up" % name, 120, 160, lambda fn=fn: character(fn, POSE_UP)))
        items.append(("Players/%s-down" % name, 120, 160, lambda fn=fn: character(fn, POSE_DOWN)))
        items.append(("Characters/%s-up" % name, 300, 400,
                      lambda fn=fn: character(fn, POSE_UP, big=True)))
    for i, p in enumerate(FALL_POSES):
        items.append(("Players/0walter-fall-%d" % i, 120, 160, lambda p=p: character(walter, p)))
    items += [
        ("Players/shadow", 110, 34, shadow),
        ("Birds/medium-0", 120, 90, lambda: bird_medium(0)),
        ("Birds/medium-1", 120, 90, lambda: bird_medium(1)),
        ("Birds/big-0", 180, 130, lambda: bird_big(0)),
        ("Birds/big-1", 180, 130, lambda: bird_big(1)),
        ("Birds/small-0", 80, 60, lambda: bird_small(0)),
        ("Birds/small-1", 80, 60, lambda: bird_small(1)),
        ("Hazards/bomb", 90, 90, bomb),
        ("Hazards/diver-0", 100, 120, lambda: diver(0)),
        ("Hazards/diver-1", 100, 120, lambda: diver(1)),
        ("Pickups/diamond", 72, 72, pickup_diamond),
        ("Pickups/powerup", 84, 84, powerup),
        ("FX/dust", 200, 200, fx_dust),
        ("FX/splash", 240, 200, fx_splash),
        ("FX/explosion", 240, 240, fx_explosion),
        ("FX/sparkle", 64, 64, fx_sparkle),
        ("UI/heart", 90, 80, heart),
        ("UI/heart-empty", 90, 80, heart_empty),
        ("UI/focus-round", 160, 160, lambda: focus_ring(160, 160)),
        ("UI/focus-wide", 460, 160, lambda: focus_ring(460, 160)),
        ("UI/diamond-icon", 60, 60, diamond_icon),
        ("UI/panel", 900, 900, panel),
        ("UI/button", 420, 140, lambda: button("orange")),
        ("UI/button-green", 420, 140, lambda: button("green")),
        ("UI/button-blue", 420, 140, lambda: button("blue")),
        ("UI/button-round", 150, 150, button_round),
    ]
    for name in ICONS:
        items.append(("UI/icon-%s" % name, 150, 150, lambda name=name: icon(name)))
    items += [
        ("UI/logo", 800, 300, logo),
        ("UI/hand", 140, 160, hand),
        ("UI/checkpoint", 200, 200, checkpoint),
        ("UI/white", 8, 8, white),
    ]
    for d in "0123456789":
        items.append(("Digits/%s" % d, 90, 130, lambda d=d: glyph(d)))
    items.append(("Digits/m", 90, 130, lambda: glyph("M")))
    items += [
        ("Button/0-yes", 300, 120, lambda: dialog_button("yes")),
        ("Button/1-no", 300, 120, lambda: dialog_button("no")),
        ("Button/2-no-pressed", 300, 120, lambda: dialog_button("no-pressed")),
        ("ShareImg", 1080, 1080, share_img),
    ]
    for kind in BADGES:
        items.append(("Badges/%s" % kind, 200, 200, lambda kind=kind: badge(kind)))
    return items


def main():
    items = catalogue()
    if "--list" in sys.argv:
        for name, w, h, _ in items:
            print(name, w, h)
        return
    for name, w, h, fn in items:
        _ids[0] = 0
        svg = fn()
        out = os.path.join(OUT, name + ".svg")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "w") as fh:
            fh.write(svg)


if __name__ == "__main__":
    main()
