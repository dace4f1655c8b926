"""Shared pieces of scenery: skies, stars, moons, rooftops, shelves of books, lamps."""

import math
import random

from heroine import shade


def sky(svg, w, h, top, bottom, middle=None):
    stops = [(0, top), (100, bottom)] if middle is None else [(0, top), (55, middle), (100, bottom)]
    svg.rect(0, 0, w, h, svg.linear(stops))


def stars(svg, w, h, count, seed, color="#F3EFFF"):
    rnd = random.Random(seed)
    for _ in range(count):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        r = rnd.choice((1.5, 2, 2.5, 3, 4))
        svg.circle(round(x, 1), round(y, 1), r, color, opacity=f"{rnd.uniform(0.35, 0.95):.2f}")


def sparkle(svg, x, y, r, color, **attrs):
    svg.path(f"M{x},{y - r} Q{x + r * 0.18},{y - r * 0.18} {x + r},{y} Q{x + r * 0.18},{y + r * 0.18} "
             f"{x},{y + r} Q{x - r * 0.18},{y + r * 0.18} {x - r},{y} Q{x - r * 0.18},{y - r * 0.18} "
             f"{x},{y - r} Z", color, **attrs)


def glow(svg, cx, cy, r, color, strength=0.6):
    svg.circle(cx, cy, r, svg.radial([(0, color, strength), (45, color, strength * 0.35), (100, color, 0)]))


def moon(svg, cx, cy, r, color="#FFF1C9"):
    glow(svg, cx, cy, r * 3.2, "#BBA8FF", 0.35)
    svg.circle(cx, cy, r, svg.radial([(0, "#FFFBEA"), (100, color)], cx="40%", cy="40%", r="70%"))
    for dx, dy, rr in ((-0.3, -0.15, 0.18), (0.25, 0.2, 0.13), (0.05, -0.4, 0.09)):
        svg.circle(cx + dx * r, cy + dy * r, rr * r, shade(color, 0.9), opacity="0.6")


def rooftops(svg, w, base_y, color, seed, window_color=None, min_h=120, max_h=420, step=(90, 170)):
    rnd = random.Random(seed)
    x = -20
    while x < w:
        bw = rnd.randint(*step)
        bh = rnd.randint(min_h, max_h)
        top = base_y - bh
        kind = rnd.random()
        if kind < 0.4:
            svg.polygon([(x, base_y), (x, top), (x + bw / 2, top - bw * 0.45), (x + bw, top), (x + bw, base_y)], color)
        elif kind < 0.7:
            svg.rect(x, top, bw, bh + 2, color)
            svg.rect(x + bw * 0.6, top - 40, 18, 42, color)
        else:
            svg.path(f"M{x},{base_y} L{x},{top + 30} Q{x + bw / 2},{top - 40} {x + bw},{top + 30} L{x + bw},{base_y} Z", color)
        if window_color:
            for wy in range(int(top + 40), int(base_y - 30), 56):
                for wx in range(int(x + 16), int(x + bw - 24), 34):
                    if rnd.random() < 0.28:
                        svg.rect(wx, wy, 14, 22, window_color, rx=3, opacity=f"{rnd.uniform(0.6, 1):.2f}")
        x += bw - rnd.randint(0, 16)


BOOK_COLOURS = ["#7A3B5C", "#3F5E8C", "#8C6A3B", "#4F7A55", "#6B4A8C", "#A0523A", "#2F6F7A", "#8C3B3B"]


def shelf(svg, x, y, w, h, seed, wood="#3B2A35", rows=6, light=1.0):
    """A bookcase: a frame, boards and rows of spines of varied heights."""
    rnd = random.Random(seed)
    svg.rect(x, y, w, h, wood, rx=6)
    inner = shade(wood, 0.6)
    row_h = (h - 40) / rows
    for i in range(rows):
        ry = y + 20 + i * row_h
        svg.rect(x + 14, ry, w - 28, row_h - 14, inner)
        bx = x + 18
        while bx < x + w - 40:
            bw = rnd.randint(14, 30)
            bh = row_h - 14 - rnd.randint(6, 34)
            colour = rnd.choice(BOOK_COLOURS)
            if light != 1.0:
                colour = shade(colour, light)
            if rnd.random() < 0.12 and bx + bh * 0.5 < x + w - 30:
                # A book leaning on its neighbour.
                lean = bh * 0.35
                svg.polygon([(bx, ry + row_h - 14), (bx + lean, ry + row_h - 14 - bh), (bx + lean + bw, ry + row_h - 14 - bh + 6),
                             (bx + bw, ry + row_h - 14)], colour)
                bx += bw + lean
            else:
                svg.rect(bx, ry + row_h - 14 - bh, bw, bh, colour, rx=2)
                svg.rect(bx + 3, ry + row_h - 14 - bh + 10, bw - 6, 4, shade(colour, 1.35), opacity="0.7")
            bx += bw + rnd.choice((1, 2, 3))
        svg.rect(x + 8, ry + row_h - 16, w - 16, 12, shade(wood, 1.2))


def lamp(svg, x, y, color="#F4B63E", post="#1A1526", height=520):
    glow(svg, x, y, 200, color, 0.55)
    svg.rect(x - 8, y, 16, height, post, rx=6)
    svg.rect(x - 30, y + height - 20, 60, 24, post, rx=8)
    svg.path(f"M{x - 34},{y - 40} L{x + 34},{y - 40} L{x + 24},{y + 30} L{x - 24},{y + 30} Z", post)
    svg.path(f"M{x - 24},{y - 30} L{x + 24},{y - 30} L{x + 17},{y + 22} L{x - 17},{y + 22} Z", shade(color, 1.3))
    svg.path(f"M{x - 40},{y - 40} L{x},{y - 74} L{x + 40},{y - 40} Z", post)


def page(svg, cx, cy, w, h, angle, color="#FFF6DC", line="#C9B98F"):
    """A loose page turned by `angle` degrees, drawn as a polygon with two lines of writing."""
    a = math.radians(angle)
    def pt(dx, dy):
        return (round(cx + dx * math.cos(a) - dy * math.sin(a), 1), round(cy + dx * math.sin(a) + dy * math.cos(a), 1))
    svg.polygon([pt(-w / 2, -h / 2), pt(w / 2, -h / 2), pt(w / 2, h / 2), pt(-w / 2, h / 2)], color)
    for k in (-0.2, 0.05, 0.3):
        p1, p2 = pt(-w * 0.35, h * k), pt(w * 0.35, h * k)
        svg.stroke(f"M{p1[0]},{p1[1]} L{p2[0]},{p2[1]}", line, 3)


def open_book(svg, cx, cy, w, cover="#5B2B6E", paper="#FFF6DC"):
    h = w * 0.42
    svg.path(f"M{cx - w / 2 - 14},{cy + 10} Q{cx - w / 4},{cy - h * 0.15} {cx},{cy + 18} "
             f"Q{cx + w / 4},{cy - h * 0.15} {cx + w / 2 + 14},{cy + 10} L{cx + w / 2 + 14},{cy + h + 24} "
             f"Q{cx + w / 4},{cy + h - 6} {cx},{cy + h + 30} Q{cx - w / 4},{cy + h - 6} {cx - w / 2 - 14},{cy + h + 24} Z", cover)
    svg.path(f"M{cx - w / 2},{cy} Q{cx - w / 4},{cy - h * 0.25} {cx},{cy + 6} L{cx},{cy + h + 12} "
             f"Q{cx - w / 4},{cy + h - 18} {cx - w / 2},{cy + h} Z", paper)
    svg.path(f"M{cx + w / 2},{cy} Q{cx + w / 4},{cy - h * 0.25} {cx},{cy + 6} L{cx},{cy + h + 12} "
             f"Q{cx + w / 4},{cy + h - 18} {cx + w / 2},{cy + h} Z", shade(paper, 0.93))
    for i in range(5):
        yy = cy + h * (0.2 + i * 0.14)
        svg.stroke(f"M{cx - w * 0.42},{yy} Q{cx - w * 0.25},{yy - 10} {cx - w * 0.06},{yy + 6}", "#C9B98F", 3)
        svg.stroke(f"M{cx + w * 0.06},{yy + 6} Q{cx + w * 0.25},{yy - 10} {cx + w * 0.42},{yy}", "#C9B98F", 3)


def gear(svg, cx, cy, r, teeth, color, hole=None):
    pts = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.84
        a0, a1 = a - math.pi / teeth * 0.45, a + math.pi / teeth * 0.45
        pts.append((round(cx + rr * math.cos(a0), 1), round(cy + rr * math.sin(a0), 1)))
        pts.append((round(cx + rr * math.cos(a1), 1), round(cy + rr * math.sin(a1), 1)))
    svg.polygon(pts, color)
    svg.circle(cx, cy, r * 0.62, shade(color, 1.12))
    svg.circle(cx, cy, r * 0.2, hole or shade(color, 0.6))
    for i in range(4):
        a = math.pi / 2 * i + 0.4
        svg.stroke(f"M{cx + r * 0.22 * math.cos(a):.1f},{cy + r * 0.22 * math.sin(a):.1f} "
                   f"L{cx + r * 0.58 * math.cos(a):.1f},{cy + r * 0.58 * math.sin(a):.1f}", shade(color, 0.8), max(4, r * 0.06))


def string_lights(svg, x0, y0, x1, y1, sag, count, colors):
    svg.stroke(f"M{x0},{y0} Q{(x0 + x1) / 2},{(y0 + y1) / 2 + sag * 2} {x1},{y1}", "#2A2236", 3)
    for i in range(1, count):
        t = i / count
        x = (1 - t) ** 2 * x0 + 2 * (1 - t) * t * (x0 + x1) / 2 + t * t * x1
        y = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * ((y0 + y1) / 2 + sag * 2) + t * t * y1
        c = colors[i % len(colors)]
        glow(svg, round(x, 1), round(y + 10, 1), 30, c, 0.5)
        svg.circle(round(x, 1), round(y + 10, 1), 8, c)
