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


def bindery(svg):
    """The Archive's workshop: a long table under hanging lamps, presses and spools of thread."""
    svg.rect(0, 0, W, H, svg.linear([(0, "#1A1426"), (100, "#2B2038")]))
    shelf(svg, -30, 200, 420, 900, 31, wood="#3A2A30", rows=5, light=0.8)
    shelf(svg, 690, 200, 420, 900, 32, wood="#3A2A30", rows=5, light=0.8)
    # A round window between the shelves, the moon behind it.
    svg.circle(540, 470, 170, "#3B3266")
    svg.circle(540, 470, 148, svg.linear([(0, "#6C5FB0"), (100, "#2F2A5A")]))
    moon(svg, 585, 430, 38)
    svg.rect(532, 322, 16, 296, "#3B3266")
    svg.rect(392, 462, 296, 16, "#3B3266")
    # Hanging lamps.
    for x in (300, 540, 780):
        svg.stroke(f"M{x},0 L{x},900", "#120E1C", 5)
        glow(svg, x, 960, 230, "#F4B63E", 0.45)
        svg.path(f"M{x - 60},960 Q{x},880 {x + 60},960 Z", "#2A2236")
        svg.ellipse(x, 962, 40, 12, "#FFD98A")
    # The table with pages laid out to dry, a press and a spool.
    svg.rect(0, 1180, W, 740, svg.linear([(0, "#3A2A36"), (100, "#1E141C")]))
    svg.path("M60,1240 L1020,1240 L1080,1420 L0,1420 Z", "#6A4632")
    svg.path("M0,1420 L1080,1420 L1080,1460 L0,1460 Z", "#4A3026")
    rnd = random.Random(17)
    for i in range(9):
        page(svg, 150 + i * 95 + rnd.randint(-10, 10), 1330 + rnd.randint(-30, 30), 80, 56, rnd.randint(-12, 12))
    svg.rect(820, 1120, 160, 150, "#3A3346", rx=10)
    svg.rect(860, 1060, 80, 70, "#5B5368", rx=8)
    svg.rect(892, 980, 16, 90, "#8E8499")
    svg.rect(840, 972, 120, 16, "#8E8499", rx=8)
    svg.circle(210, 1230, 42, "#8C3B3B")
    svg.circle(210, 1230, 14, "#E8C36A")
    # A wax seal on one page: the mayor's.
    svg.circle(540, 1330, 22, "#B3282D")
    svg.circle(540, 1330, 10, "#D8544F")
    for x in (120, 960):
        svg.rect(x - 20, 1460, 40, 380, "#4A3026")


def rooftops_night(svg):
    """Over the roofs of Vessa at night, the clocktower ahead."""
    sky(svg, W, H, "#0E0B22", "#3E2D68", "#241B48")
    stars(svg, W, 1000, 110, 23)
    moon(svg, 230, 290, 80)
    # The clocktower in the distance, its face lit.
    svg.rect(690, 360, 190, 900, "#1E1736")
    svg.polygon([(670, 370), (785, 200), (900, 370)], "#1E1736")
    glow(svg, 785, 520, 170, "#F6EED6", 0.45)
    svg.circle(785, 520, 78, "#F6EED6")
    svg.stroke("M785,520 L785,462", "#2A2040", 8)
    svg.stroke("M785,520 L826,540", "#2A2040", 6)
    rooftops(svg, W, 1250, "#2B2148", 41, window_color="#F4B63E", min_h=160, max_h=380)
    # Near roofs: slopes of tiles we run across, chimneys, a washing line.
    svg.polygon([(0, 1300), (620, 1160), (1080, 1340), (1080, H), (0, H)], "#3A2C52")
    for row in range(14):
        y = 1300 + row * 46
        svg.stroke(f"M0,{y} L{620},{1160 + row * 46} L1080,{1340 + row * 46}", "#2A2040", 5)
    svg.rect(150, 1080, 90, 200, "#4A3A60")
    svg.rect(140, 1064, 110, 26, "#5A4A70")
    svg.rect(840, 1150, 80, 180, "#4A3A60")
    svg.rect(830, 1134, 100, 26, "#5A4A70")
    svg.stroke("M240,1110 Q540,1190 840,1170", "#B3AAC7", 3)
    for x, c in ((340, "#F2605C"), (450, "#4CCFFF"), (560, "#F4B63E"), (680, "#9BE39B")):
        svg.rect(x, 1150 + (x - 340) // 12, 46, 60, c, rx=4, opacity="0.85")
    rnd = random.Random(5)
    for _ in range(7):
        x, y = rnd.randint(120, 960), rnd.randint(500, 1100)
        glow(svg, x, y, 50, "#F4E3A8", 0.4)
        page(svg, x, y, 52, 68, rnd.randint(-40, 40))


def bridge(svg):
    """The river at midnight, the half-built bridge lit by the builders' lanterns."""
    sky(svg, W, H, "#120E2A", "#4A3A72", "#2A1F52")
    stars(svg, W, 800, 80, 53)
    moon(svg, 860, 260, 70)
    rooftops(svg, W, 980, "#2B2148", 57, window_color="#F4B63E", min_h=120, max_h=320)
    # The river with the moon's path on it.
    svg.rect(0, 980, W, 940, svg.linear([(0, "#2F2A5A"), (100, "#140F28")]))
    for i in range(16):
        y = 1000 + i * i * 3.4
        svg.ellipse(860 - i * 18, round(y, 1), 60 + i * 6, 5 + i * 0.5, "#FFF1C9", opacity=f"{0.5 - i * 0.025:.2f}")
    # Stone arches from the left bank, stopping halfway; scaffolding beyond.
    svg.path("M0,1080 L640,1080 L640,1140 L0,1140 Z", "#6B5F80")
    for x in (0, 220, 440):
        svg.path(f"M{x},1140 L{x + 200},1140 L{x + 200},1500 Q{x + 100},1300 {x},1500 Z", "#4E4464")
    svg.rect(640, 1060, 24, 440, "#8C6A3B")
    for x in (700, 780, 860):
        svg.rect(x, 1000 + (x - 700) // 2, 14, 500, "#8C6A3B")
    for y in (1080, 1200, 1320):
        svg.stroke(f"M640,{y} L880,{y + 60}", "#8C6A3B", 8)
    for x, y in ((120, 1060), (330, 1060), (560, 1060), (790, 1030)):
        glow(svg, x, y - 20, 90, "#F4B63E", 0.6)
        svg.rect(x - 10, y - 40, 20, 30, "#FFD98A", rx=4)
        svg.rect(x - 3, y - 10, 6, 20, "#2A2236")
    # The near bank.
    svg.path("M0,1700 Q300,1640 540,1680 Q800,1720 1080,1660 L1080,1920 L0,1920 Z", "#1E1736")


def banner(svg):
    """1080x600: the featured banner — the archive's door under the moon, the heroine at its side."""
    svg.rect(0, 0, 1080, 600, svg.linear([(0, "#15102C"), (100, "#3E2A66")], x2="100%", y2="100%"))
    stars(svg, 1080, 600, 70, 83)
    moon(svg, 880, 150, 70)
    rooftops(svg, 1080, 520, "#251C3D", 87, window_color="#F4B63E", min_h=100, max_h=260, step=(70, 130))
    glow(svg, 330, 360, 300, "#8B5CF6", 0.45)
    svg.rect(0, 500, 1080, 100, svg.linear([(0, "#2A2140"), (100, "#120E20")]))
    svg.path("M270,520 L270,330 Q330,250 390,330 L390,520 Z", "#FFD98A")
    svg.path("M284,520 L284,336 Q330,272 376,336 L376,520 Z", "#F4B63E")
    glow(svg, 330, 440, 160, "#F4B63E", 0.5)
    with svg.group(transform="translate(560,40) scale(0.33)"):
        hero.body(svg, "#F3D2BE", "#5E8C7A", "Smile")
        hero.makeup_starlight(svg)
        hero.dress_gown(svg)
        hero.hair_bob(svg)
    rnd = random.Random(19)
    for i in range(8):
        # Pages fly on both sides of her, never across her face.
        x = rnd.randint(80, 500) if i % 3 else rnd.randint(860, 1020)
        page(svg, x, rnd.randint(60, 440), 34, 44, rnd.randint(-45, 45))
    for _ in range(16):
        sparkle(svg, rnd.randint(20, 1060), rnd.randint(20, 560), rnd.choice((4, 6, 9)), "#F3EFFF", opacity="0.7")


# The story's own items, on the heroine's shared view box.

def makeup_inkwell(svg):
    """Ink-blue wings of eyeliner and a dot of ink under one eye."""
    hero.blush(svg, "#7C8CF2", 0.45)
    svg.path("M346,382 Q326,372 316,356 Q336,366 352,372 Z", "#24306E")
    svg.path("M504,382 Q524,372 534,356 Q514,366 498,372 Z", "#24306E")
    svg.circle(500, 420, 5, "#24306E", opacity="0.85")
    svg.ellipse(425, 463, 24, 7, "#5A4FA0", opacity="0.55")


def dress_cloak(svg):
    """A crimson velvet cloak over a dark dress, the hood down on the shoulders."""
    cloak = svg.linear([(0, "#A8324A"), (100, "#5E1426")])
    svg.stroke(hero.LEFT_ARM, "#2A2236", 66)
    svg.stroke(hero.RIGHT_ARM, "#2A2236", 66)
    svg.path("M300,640 C360,620 490,620 550,640 L572,900 C580,1100 600,1300 612,1500 L238,1500 "
             "C250,1300 270,1100 278,900 Z", "#2A2236")
    svg.path("M262,612 C330,578 520,578 588,612 C650,700 690,900 720,1180 C740,1360 760,1500 770,1600 "
             "L600,1600 C590,1300 572,1000 550,720 L425,700 L300,720 C278,1000 260,1300 250,1600 L80,1600 "
             "C90,1500 110,1360 130,1180 C160,900 200,700 262,612 Z", cloak)
    svg.path("M300,600 C360,640 490,640 550,600 C560,650 520,690 425,700 C330,690 290,650 300,600 Z", "#7E1E34")
    svg.circle(340, 660, 16, "#E8C36A")
    svg.circle(510, 660, 16, "#E8C36A")
    svg.stroke("M356,660 Q425,690 494,660", "#E8C36A", 5)
    svg.path("M130,1180 C160,1200 190,1400 200,1600 L80,1600 C90,1500 110,1360 130,1180 Z", "#C24A62", opacity="0.4")


def hair_braid(svg, base="#B8B2C8", light="#F0ECF8"):
    """Silver hair in one long braid over the shoulder."""
    fill = svg.linear([(0, light), (100, base)], x1="0%", y1="0%", x2="30%", y2="100%")
    svg.path("M300,368 C286,230 356,180 430,180 C508,182 568,238 552,372 C544,328 516,292 470,278 "
             "C440,300 380,306 334,292 C316,314 304,340 300,368 Z", fill)
    svg.path("M318,300 C296,360 300,430 314,480 L340,470 C330,420 330,360 340,316 Z", fill)
    for i in range(9):
        y = 470 + i * 62
        x = 540 + (i % 2) * 14 - i * 4
        svg.ellipse(x, y, 38 - i, 40, fill)
        svg.stroke(f"M{x - 26 + i},{y - 18} Q{x},{y + 6} {x + 26 - i},{y - 18}", hero.shade(base, 0.8), 4)
    svg.path("M520,300 C560,340 566,400 556,450 L528,450 C534,400 530,350 510,316 Z", fill)
    svg.ellipse(506, 1022, 26, 16, "#4CCFFF")
    svg.stroke("M360,222 C400,202 456,202 494,218", hero.shade(light, 1.2), 7, opacity="0.8")


def build(root):
    base = f"{root}/night-archive"
    for name, draw in (("street", street), ("hall", hall), ("stacks", stacks), ("clocktower", clocktower),
                       ("vault", vault), ("bindery", bindery), ("rooftops", rooftops_night), ("bridge", bridge)):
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
    svg = Svg(1080, 600)
    banner(svg)
    svg.save(f"{base}/banner.svg")
    skins = {"ink": ("#F3D2BE", "#5E8C7A", "#4A3426"), "ember": ("#B97A56", "#4A2E1E", "#2A1A12"),
             "dusk": ("#D9A87E", "#6A7BA8", "#3A2A22")}
    for skin, (tone, eye, brow) in skins.items():
        for emotion in EMOTIONS:
            hero.skin_picture(f"{base}/heroine/{skin}/{emotion.lower()}.svg", tone, eye, emotion, brow=brow)
    for name, draw in (("makeup-rosy", hero.makeup_rosy), ("makeup-starlight", hero.makeup_starlight),
                       ("makeup-inkwell", makeup_inkwell),
                       ("dress-coat", hero.dress_coat), ("dress-gown", hero.dress_gown), ("dress-cloak", dress_cloak),
                       ("hair-waves", hero.hair_waves), ("hair-bob", hero.hair_bob), ("hair-braid", hair_braid)):
        hero.item_picture(f"{base}/items/{name}.svg", draw)


# Every emotion the chapters show; each skin has a picture of each.
EMOTIONS = ("Normal", "Smile", "Sad", "Surprised", "Confused", "Determined")
