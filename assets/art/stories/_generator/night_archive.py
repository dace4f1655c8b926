"""Art of "The Night Archive": scenes, loading and end backgrounds, cover, header."""

import random

import heroine as hero
from scenery import (glow, gear, lamp, moon, open_book, page, rooftops, shelf, sky, sparkle, stars)
from svg import Svg

W, H = 1080, 1920


def street(svg):
    sky(svg, W, H, "#120E2A", "#4A2F6E", "#2A1F52")
    stars(svg, W, 900, 90, 11)
    moon(svg, 820, 300, 90)
    rooftops(svg, W, 1180, "#2B2148", 3, window_color=None, min_h=200, max_h=460)
    rooftops(svg, W, 1320, "#1E1736", 5, window_color="#F4B63E", min_h=180, max_h=380)
    # The archive: a tall front with an arched door that glows.
    svg.rect(300, 620, 480, 760, "#251C3D")
    svg.polygon([(280, 630), (540, 470), (800, 630)], "#251C3D")
    svg.circle(540, 600, 56, "#3A2D5C")
    svg.circle(540, 600, 40, "#F4B63E", opacity="0.85")
    for x in (340, 440, 600, 700):
        svg.path(f"M{x},{880} L{x},{760} Q{x + 20},{730} {x + 40},{760} L{x + 40},{880} Z", "#F4B63E", opacity="0.75")
    glow(svg, 540, 1260, 260, "#F4B63E", 0.45)
    svg.path("M470,1380 L470,1200 Q540,1120 610,1200 L610,1380 Z", "#FFD98A")
    svg.path("M486,1380 L486,1206 Q540,1146 594,1206 L594,1380 Z", "#F4B63E")
    svg.rect(300, 1370, 480, 20, "#1A1430")
    # The street and its cobbles.
    svg.rect(0, 1380, W, 540, svg.linear([(0, "#2A2140"), (100, "#120E20")]))
    rnd = random.Random(7)
    for row in range(14):
        y = 1400 + row * row * 3.2 + row * 14
        for col in range(-1, 14):
            x = col * 90 + (45 if row % 2 else 0) + rnd.randint(-8, 8)
            svg.ellipse(x, round(y, 1), 38 + row * 2, 9 + row * 1.4, "#3A2F55", opacity="0.55")
    svg.path("M470,1390 L610,1390 L760,1920 L320,1920 Z", "#F4B63E", opacity="0.12")
    lamp(svg, 150, 1020, height=380)
    lamp(svg, 930, 1060, height=340)


def hall(svg):
    svg.rect(0, 0, W, H, svg.linear([(0, "#1C1530"), (100, "#2D2247")]))
    # Arched window with moonlight.
    svg.path("M340,1100 L340,460 Q540,220 740,460 L740,1100 Z", "#3B3266")
    svg.path("M370,1080 L370,470 Q540,262 710,470 L710,1080 Z", svg.linear([(0, "#6C5FB0"), (100, "#2F2A5A")]))
    stars(svg, W, 900, 20, 4)
    svg.rect(532, 300, 16, 790, "#3B3266")
    svg.rect(370, 700, 340, 14, "#3B3266")
    moon(svg, 620, 520, 46)
    svg.polygon([(370, 1080), (710, 1080), (900, 1920), (140, 1920)], "#B9A8FF", opacity="0.10")
    svg.polygon([(450, 1080), (640, 1080), (760, 1920), (300, 1920)], "#D8CCFF", opacity="0.08")
    # Shelves on both walls, rising past the top.
    shelf(svg, -40, 160, 340, 1260, 21, rows=8)
    shelf(svg, 780, 160, 340, 1260, 22, rows=8)
    svg.rect(0, 120, W, 50, "#130E22")
    # Floor: boards running away from us.
    svg.rect(0, 1420, W, 500, svg.linear([(0, "#3A2A36"), (100, "#1E141C")]))
    for i in range(-6, 8):
        svg.stroke(f"M{540 + i * 40},1420 L{540 + i * 220},1920", "#2A1D26", 4)
    # A reading desk with its green lamp.
    glow(svg, 760, 1420, 240, "#9BE39B", 0.3)
    svg.rect(600, 1470, 360, 36, "#5A3B2E", rx=8)
    svg.rect(620, 1506, 24, 240, "#4A3026")
    svg.rect(916, 1506, 24, 240, "#4A3026")
    svg.rect(740, 1440, 12, 32, "#C9A66B")
    svg.path("M700,1400 Q746,1360 792,1400 L780,1420 L712,1420 Z", "#3C8C5A")
    svg.rect(640, 1450, 80, 20, "#8C3B3B", rx=3)
    svg.rect(648, 1436, 70, 14, "#3F5E8C", rx=3)


def stacks(svg):
    """A corridor between two walls of shelves, running to a light at its end."""
    svg.rect(0, 0, W, H, "#140F24")
    vx, vy = 540, 860
    far_l, far_r, far_top, far_bottom = 430, 650, 700, 1020
    glow(svg, vx, vy, 420, "#8B5CF6", 0.55)
    svg.rect(far_l, far_top, far_r - far_l, far_bottom - far_top, "#D8CCFF")
    glow(svg, vx, vy, 160, "#FFFFFF", 0.6)
    rnd = random.Random(3)
    boards = 7
    for side in (-1, 1):
        near_x = 0 if side < 0 else W
        far_x = far_l if side < 0 else far_r
        near_top, near_bottom = -160, 1780
        wall = [(near_x, near_top), (far_x, far_top), (far_x, far_bottom), (near_x, near_bottom)]
        svg.polygon(wall, "#2A1E34")
        # Columns of books from near to far; each step shrinks toward the vanishing point.
        t = 0.0
        while t < 0.97:
            step = 0.035 * (1 - t) + 0.006
            t2 = min(t + step * rnd.uniform(0.55, 0.9), 0.985)
            def at(tt, f):
                x = near_x + (far_x - near_x) * tt
                top = near_top + (far_top - near_top) * tt
                bottom = near_bottom + (far_bottom - near_bottom) * tt
                return x, top + (bottom - top) * f
            colour = hero.shade(rnd.choice(BOOKS), 0.45 + 0.55 * (1 - t))
            for k in range(boards):
                f0, f1 = (k + 0.12) / boards, (k + 1) / boards
                f0 += rnd.uniform(0, 0.035)
                (xa, ya0), (xb, yb0) = at(t, f0), at(t2, f0)
                (_, ya1), (_, yb1) = at(t, f1), at(t2, f1)
                svg.polygon([(round(xa, 1), round(ya0, 1)), (round(xb, 1), round(yb0, 1)),
                             (round(xb, 1), round(yb1, 1)), (round(xa, 1), round(ya1, 1))], colour)
                colour = hero.shade(rnd.choice(BOOKS), 0.45 + 0.55 * (1 - t))
            t = t2 + step * 0.12
        for k in range(boards + 1):
            f = k / boards
            y0 = near_top + (near_bottom - near_top) * f
            y1 = far_top + (far_bottom - far_top) * f
            svg.stroke(f"M{near_x},{y0:.1f} L{far_x},{y1:.1f}", "#4A3550", 14 if k < boards else 20)
    svg.polygon([(0, 1780), (far_l, far_bottom), (far_r, far_bottom), (W, 1780), (W, H), (0, H)],
                svg.linear([(0, "#2A2038"), (100, "#0E0A16")]))
    svg.polygon([(far_l + 40, far_bottom), (far_r - 40, far_bottom), (820, H), (260, H)], "#B9A8FF", opacity="0.12")
    for _ in range(9):
        x, y = rnd.randint(200, 880), rnd.randint(480, 1500)
        glow(svg, x, y, 70, "#F4E3A8", 0.45)
        page(svg, x, y, 70, 90, rnd.randint(-40, 40))
    for _ in range(30):
        sparkle(svg, rnd.randint(40, 1040), rnd.randint(200, 1600), rnd.choice((6, 9, 12)), "#F3EFFF", opacity="0.7")


BOOKS = ["#7A3B5C", "#3F5E8C", "#8C6A3B", "#4F7A55", "#6B4A8C", "#A0523A", "#2F6F7A", "#8C3B3B"]


def clocktower(svg):
    sky(svg, W, H, "#0F0C24", "#3B2A62")
    stars(svg, W, 1300, 60, 19)
    rooftops(svg, W, 1500, "#1B1530", 9, window_color="#F4B63E", min_h=120, max_h=300)
    # The clock face seen from inside, lit by the moon behind it.
    glow(svg, 540, 760, 560, "#BBA8FF", 0.35)
    svg.circle(540, 760, 420, "#2A2246")
    svg.circle(540, 760, 390, svg.radial([(0, "#F6EED6", 0.95), (100, "#CBBFEA", 0.85)]))
    import math
    for i in range(60):
        a = math.pi * 2 * i / 60
        r0 = 350 if i % 5 == 0 else 368
        svg.stroke(f"M{540 + r0 * math.cos(a):.1f},{760 + r0 * math.sin(a):.1f} L{540 + 384 * math.cos(a):.1f},{760 + 384 * math.sin(a):.1f}",
                   "#3A2D5C", 10 if i % 5 == 0 else 4)
    for i in range(12):
        a = math.pi * 2 * i / 12
        svg.circle(round(540 + 300 * math.cos(a), 1), round(760 + 300 * math.sin(a), 1), 14, "#3A2D5C")
    svg.stroke("M540,760 L540,470", "#2A2040", 22)
    svg.stroke("M540,760 L735,850", "#2A2040", 16)
    svg.circle(540, 760, 26, "#2A2040")
    # The works: beams and gears in silhouette.
    svg.rect(0, 1180, W, 60, "#1A1326")
    svg.rect(120, 0, 60, 1920, "#1A1326")
    svg.rect(900, 0, 60, 1920, "#1A1326")
    gear(svg, 190, 1340, 190, 14, "#3A2B4A")
    gear(svg, 470, 1560, 130, 11, "#43324F")
    gear(svg, 880, 1420, 230, 16, "#34263F")
    svg.rect(0, 1640, W, 280, svg.linear([(0, "#241A30"), (100, "#0E0A16")]))
    for x in range(0, W, 120):
        svg.rect(x, 1640, 110, 24, "#3B2A35")


def vault(svg):
    svg.rect(0, 0, W, H, svg.linear([(0, "#16121E"), (100, "#2A2030")]))
    # Stone blocks.
    rnd = random.Random(5)
    for row in range(0, 24):
        y = row * 80
        off = 0 if row % 2 else 70
        for col in range(-1, 9):
            svg.rect(col * 140 + off + 4, y + 4, 132, 72, "#2E2636", rx=6, opacity=f"{rnd.uniform(0.5, 0.9):.2f}")
    # An arch around the vault door.
    svg.path("M140,1560 L140,760 Q540,360 940,760 L940,1560 Z", "#1B1622")
    glow(svg, 540, 980, 420, "#4CCFFF", 0.22)
    svg.circle(540, 980, 330, "#5B5368")
    svg.circle(540, 980, 300, svg.radial([(0, "#8E8499"), (100, "#4A4356")], cx="40%", cy="35%", r="70%"))
    for r in (250, 190):
        svg.circle(540, 980, r, "none", stroke="#3A3346", stroke_width="6")
    import math
    for i in range(8):
        a = math.pi / 4 * i
        svg.stroke(f"M{540 + 200 * math.cos(a):.1f},{980 + 200 * math.sin(a):.1f} L{540 + 290 * math.cos(a):.1f},{980 + 290 * math.sin(a):.1f}", "#3A3346", 14)
    svg.circle(540, 980, 80, "#3A3346")
    glow(svg, 540, 980, 90, "#4CCFFF", 0.8)
    svg.path("M540,940 C562,940 572,960 562,978 L576,1030 L504,1030 L518,978 C508,960 518,940 540,940 Z", "#0E0A16")
    # Candles on the floor.
    svg.rect(0, 1560, W, 360, svg.linear([(0, "#2A2030"), (100, "#0E0A12")]))
    for x, hgt in ((200, 140), (260, 90), (820, 120), (880, 70), (760, 60)):
        glow(svg, x, 1560 - hgt - 30, 90, "#F4B63E", 0.6)
        svg.rect(x - 16, 1560 - hgt, 32, hgt + 30, "#EFE3C8", rx=6)
        svg.path(f"M{x},{1560 - hgt - 44} Q{x + 12},{1560 - hgt - 20} {x},{1560 - hgt - 6} Q{x - 12},{1560 - hgt - 20} {x},{1560 - hgt - 44} Z", "#FFD45C")


def loading_book(svg):
    svg.rect(0, 0, W, H, svg.linear([(0, "#15111F"), (100, "#2F2747")]))
    stars(svg, W, H, 70, 31)
    glow(svg, 540, 1140, 520, "#8B5CF6", 0.5)
    glow(svg, 540, 1140, 260, "#F4E3A8", 0.5)
    open_book(svg, 540, 1180, 620)
    rnd = random.Random(12)
    for i in range(8):
        x = 540 + rnd.randint(-360, 360)
        y = 1100 - i * 110 - rnd.randint(0, 60)
        page(svg, x, y, 80 - i * 3, 104 - i * 4, rnd.randint(-45, 45))
    for _ in range(24):
        sparkle(svg, rnd.randint(120, 960), rnd.randint(260, 1200), rnd.choice((6, 9, 14)), "#F4E3A8", opacity="0.8")


def loading_key(svg):
    sky(svg, W, H, "#1B1440", "#15111F")
    stars(svg, W, H, 110, 41)
    moon(svg, 300, 420, 70)
    glow(svg, 540, 1000, 420, "#4CCFFF", 0.28)
    # A large old key.
    svg.circle(540, 720, 150, "#E8C36A")
    svg.circle(540, 720, 92, "#2A2140")
    for a in (0, 60, 120, 180, 240, 300):
        import math
        svg.circle(round(540 + 120 * math.cos(math.radians(a)), 1), round(720 + 120 * math.sin(math.radians(a)), 1), 26, "#E8C36A")
    svg.rect(516, 850, 48, 560, "#E8C36A", rx=16)
    svg.rect(564, 1240, 110, 40, "#E8C36A", rx=10)
    svg.rect(564, 1320, 80, 40, "#E8C36A", rx=10)
    svg.rect(530, 860, 12, 520, "#FFF1C9", rx=6, opacity="0.6")
    rooftops(svg, W, 1920, "#0F0B1C", 13, window_color="#F4B63E", min_h=160, max_h=340)


def end_dawn(svg):
    sky(svg, W, H, "#3A2A6B", "#F4A27A", "#B36A9A")
    glow(svg, 540, 1320, 520, "#FFD9A0", 0.65)
    svg.circle(540, 1320, 150, "#FFE2B0")
    rooftops(svg, W, 1460, "#5A3A6E", 27, min_h=160, max_h=420)
    rooftops(svg, W, 1620, "#3A2450", 29, window_color="#FFD98A", min_h=120, max_h=300)
    svg.rect(0, 1620, W, 300, "#2A1A3C")
    rnd = random.Random(8)
    for i in range(14):
        x = 200 + i * 55 + rnd.randint(-30, 30)
        y = 1200 - i * 70 + rnd.randint(-40, 40)
        page(svg, x, y, 46 + i, 60 + i, rnd.randint(-50, 50), color="#FFF6DC")


def cover(svg):
    """600x900: the heroine at the archive door under the moon."""
    svg.rect(0, 0, 600, 900, svg.linear([(0, "#15102C"), (100, "#3E2A66")]))
    stars(svg, 600, 520, 50, 61)
    moon(svg, 470, 170, 60)
    rooftops(svg, 600, 640, "#251C3D", 63, window_color="#F4B63E", min_h=140, max_h=320, step=(70, 120))
    glow(svg, 300, 560, 300, "#8B5CF6", 0.45)
    svg.rect(0, 640, 600, 260, svg.linear([(0, "#2A2140"), (100, "#120E20")]))
    with svg.group(transform="translate(110,160) scale(0.44)"):
        hero.body(svg, "#F3D2BE", "#5E8C7A", "Determined")
        hero.makeup_rosy(svg)
        hero.dress_coat(svg)
        hero.hair_waves(svg)
    glow(svg, 470, 560, 120, "#F4E3A8", 0.7)
    with svg.group(transform="translate(470,540) rotate(-12)"):
        open_book(svg, 0, 0, 150)
    rnd = random.Random(2)
    for _ in range(5):
        page(svg, 420 + rnd.randint(-60, 100), 440 - rnd.randint(0, 200), 30, 40, rnd.randint(-40, 40))
    for _ in range(14):
        sparkle(svg, rnd.randint(20, 580), rnd.randint(40, 860), rnd.choice((4, 6, 8)), "#F3EFFF", opacity="0.7")


def header(svg):
    """1080x720: the title as an emblem — a moon, an open book and a key, on a night sky."""
    svg.rect(0, 0, 1080, 720, svg.linear([(0, "#120E2A"), (100, "#2F2247")]))
    stars(svg, 1080, 720, 80, 71)
    glow(svg, 540, 380, 420, "#8B5CF6", 0.5)
    svg.path("M598,170 A170,170 0 1 0 670,439 A150,150 0 0 1 598,170 Z", "#FFF1C9", opacity="0.95")
    rooftops(svg, 1080, 720, "#1A1430", 73, window_color="#F4B63E", min_h=60, max_h=200, step=(70, 130))
    glow(svg, 540, 470, 220, "#F4E3A8", 0.6)
    open_book(svg, 540, 420, 420)
    rnd = random.Random(9)
    for i in range(6):
        page(svg, 540 + rnd.randint(-260, 260), 300 - rnd.randint(0, 200), 44, 58, rnd.randint(-40, 40))
    for x, y, r in ((250, 180, 16), (840, 210, 20), (180, 420, 10), (900, 420, 12), (700, 120, 9)):
        sparkle(svg, x, y, r, "#F4E3A8")
    # Ornamental bars where the title's words sit on the preview page.
    svg.rect(300, 640, 480, 6, "#E8C36A", rx=3, opacity="0.8")
    svg.circle(540, 643, 12, "#E8C36A")


def build(root):
    base = f"{root}/night-archive"
    for name, draw in (("street", street), ("hall", hall), ("stacks", stacks), ("clocktower", clocktower),
                       ("vault", vault)):
        svg = Svg(W, H)
        draw(svg)
        svg.save(f"{base}/backgrounds/{name}.svg")
    for name, draw in (("loading-book", loading_book), ("loading-key", loading_key), ("end", end_dawn)):
        svg = Svg(W, H)
        draw(svg)
        svg.save(f"{base}/{name}.svg")
    svg = Svg(600, 900)
    cover(svg)
    svg.save(f"{base}/cover.svg")
    svg = Svg(1080, 720)
    header(svg)
    svg.save(f"{base}/header.svg")
    skins = {"ink": ("#F3D2BE", "#5E8C7A", "#4A3426"), "ember": ("#B97A56", "#4A2E1E", "#2A1A12")}
    for skin, (tone, eye, brow) in skins.items():
        for emotion in ("Normal", "Smile", "Sad", "Surprised", "Determined"):
            hero.skin_picture(f"{base}/heroine/{skin}/{emotion.lower()}.svg", tone, eye, emotion, brow=brow)
    for name, draw in (("makeup-rosy", hero.makeup_rosy), ("makeup-starlight", hero.makeup_starlight),
                       ("dress-coat", hero.dress_coat), ("dress-gown", hero.dress_gown),
                       ("hair-waves", hero.hair_waves), ("hair-bob", hero.hair_bob)):
        hero.item_picture(f"{base}/items/{name}.svg", draw)
