"""Art of "The Summer Contract": a seaside town in July."""

import math
import random

import heroine as hero
from scenery import glow, moon, rooftops, sky, sparkle, stars, string_lights
from svg import Svg

W, H = 1080, 1920


def sea(svg, top, color_a, color_b, sun_x, shine):
    svg.rect(0, top, W, H - top, svg.linear([(0, color_a), (100, color_b)]))
    rnd = random.Random(top)
    for i in range(26):
        y = top + 14 + i * i * 1.6 + i * 8
        width = 40 + i * 14
        x = sun_x + rnd.randint(-40, 40) - width / 2
        svg.rect(round(x, 1), round(y, 1), width, 5 + i * 0.4, shine, rx=3, opacity=f"{max(0.15, 0.8 - i * 0.025):.2f}")
    for _ in range(40):
        y = rnd.randint(top + 40, H)
        x = rnd.randint(0, W)
        svg.rect(x, y, rnd.randint(30, 90), 4, "#FFFFFF", rx=2, opacity="0.18")


def terrace(svg):
    sky(svg, W, 1000, "#5B3F8F", "#FFB36B", "#F27A7A")
    glow(svg, 540, 960, 460, "#FFD98A", 0.7)
    svg.circle(540, 960, 150, "#FFE7A8")
    sea(svg, 960, "#8F5A9E", "#2E2A6E", 540, "#FFD98A")
    # Hills of the far shore.
    svg.path("M0,960 L0,860 Q180,780 360,880 Q460,930 560,960 Z", "#6E3F7E")
    svg.path("M620,960 Q780,850 1080,820 L1080,960 Z", "#5A3470")
    # The terrace: deck, railing, table, string lights.
    svg.rect(0, 1480, W, 440, svg.linear([(0, "#A0684A"), (100, "#5A3426")]))
    for i in range(10):
        svg.stroke(f"M{i * 120},1480 L{i * 150 - 140},1920", "#7A4A34", 4)
    svg.rect(0, 1300, W, 20, "#F3EFFF")
    svg.rect(0, 1460, W, 24, "#F3EFFF")
    for x in range(30, W, 90):
        svg.rect(x, 1310, 16, 160, "#F3EFFF")
    string_lights(svg, -20, 260, 1100, 320, 90, 14, ["#FFD45C", "#FF8A7A", "#FFF1C9"])
    svg.ellipse(540, 1640, 230, 50, "#F3EFFF")
    svg.rect(530, 1650, 20, 270, "#E6DDF0")
    svg.rect(430, 1580, 60, 60, "#FFFFFF", rx=12)
    svg.path("M490,1595 Q520,1600 510,1625 L490,1622 Z", "none", stroke="#FFFFFF", stroke_width="6")
    svg.rect(600, 1580, 60, 60, "#FFFFFF", rx=12)
    svg.ellipse(460, 1584, 22, 6, "#7A4A34")
    svg.ellipse(630, 1584, 22, 6, "#7A4A34")
    # A pot of flowers on the rail.
    svg.path("M860,1300 L960,1300 L944,1220 L876,1220 Z", "#D9774A")
    for dx, dy, c in ((-30, -20, "#F2605C"), (0, -50, "#FFD45C"), (30, -22, "#FF8AB8"), (-10, -10, "#FFFFFF"), (20, -60, "#F2605C")):
        svg.circle(910 + dx, 1200 + dy, 22, c)
    svg.path("M880,1210 Q900,1180 910,1220 Q930,1170 940,1215 Z", "#4F9A5A")


def garden(svg):
    sky(svg, W, 1200, "#7CC7F2", "#D7F0FF")
    for x, y, s in ((200, 260, 1.0), (760, 200, 1.3), (520, 420, 0.8)):
        for dx, dy, r in ((0, 0, 60), (60, 10, 50), (-60, 14, 46), (30, -30, 50)):
            svg.circle(x + dx * s, y + dy * s, r * s, "#FFFFFF", opacity="0.9")
    svg.path("M0,1100 Q270,980 540,1060 Q810,1140 1080,1020 L1080,1300 L0,1300 Z", "#7FBF6A")
    svg.rect(0, 1200, W, 720, svg.linear([(0, "#8ECC72"), (100, "#4F9A5A")]))
    # Hedges.
    for x in range(-40, W + 80, 120):
        svg.circle(x, 1150, 80, "#3F8A4E")
        svg.circle(x + 60, 1170, 70, "#4F9A5A")
    # The flower arch.
    svg.path("M260,1520 L260,860 Q540,560 820,860 L820,1520 L780,1520 L780,870 Q540,620 300,870 L300,1520 Z", "#F3EFFF")
    rnd = random.Random(4)
    import math
    for i in range(46):
        t = i / 45
        a = math.pi * (1 - t)
        x = 540 + 280 * math.cos(a)
        y = 860 - 250 * math.sin(a) if 0.12 < t < 0.88 else None
        if y is None:
            x = 280 if t <= 0.12 else 800
            y = 880 + (t if t <= 0.12 else 1 - t) / 0.12 * 560
        c = rnd.choice(["#FF8AB8", "#FFFFFF", "#F2605C", "#FFD45C", "#FFC2D6"])
        svg.circle(round(x + rnd.randint(-16, 16), 1), round(y + rnd.randint(-16, 16), 1), rnd.randint(18, 30), c)
        if rnd.random() < 0.5:
            svg.ellipse(round(x + rnd.randint(-30, 30), 1), round(y + rnd.randint(-20, 20), 1), 22, 10, "#4F9A5A")
    # Rows of chairs along the aisle.
    svg.polygon([(470, 1520), (610, 1520), (760, 1920), (320, 1920)], "#F3EFFF", opacity="0.85")
    for row in range(4):
        y = 1560 + row * 90
        size = 40 + row * 10
        for side in (-1, 1):
            for k in range(3):
                x = 540 + side * (150 + row * 40 + k * (size + 30))
                svg.rect(round(x - size / 2, 1), y - size, size, size * 0.9, "#FFFFFF", rx=6)
                svg.rect(round(x - size / 2, 1), y - size * 0.2, size, size * 0.3, "#E8D8C8", rx=4)
    for x, y in ((120, 1400), (960, 1420), (80, 1700), (1000, 1760)):
        for dx, dy, c in ((0, 0, "#FF8AB8"), (26, 10, "#FFFFFF"), (-22, 12, "#FFD45C")):
            svg.circle(x + dx, y + dy, 16, c)


def loading(svg):
    sky(svg, W, 1100, "#FFCF8A", "#FFE9C4")
    svg.circle(780, 380, 120, "#FFF6DC")
    glow(svg, 780, 380, 300, "#FFFFFF", 0.5)
    sea(svg, 1100, "#4CB6D8", "#2A7FB0", 780, "#FFFFFF")
    svg.path("M0,1500 Q300,1420 620,1480 Q880,1530 1080,1460 L1080,1920 L0,1920 Z", "#F6D9A8")
    svg.path("M0,1620 Q400,1560 1080,1640 L1080,1920 L0,1920 Z", "#EFC98E")
    # A beach umbrella and a towel.
    svg.stroke("M420,1660 L520,1180", "#F3EFFF", 10)
    svg.path("M280,1180 Q520,980 760,1220 Q700,1160 640,1200 Q580,1130 520,1190 Q450,1120 400,1180 Q340,1130 280,1180 Z", "#F2605C")
    svg.path("M400,1180 Q450,1120 520,1190 Q520,1060 470,1050 Q420,1080 400,1180 Z", "#FFFFFF")
    svg.path("M640,1200 Q700,1160 760,1220 Q700,1090 600,1070 Q640,1130 640,1200 Z", "#FFFFFF")
    svg.path("M560,1700 L880,1660 L920,1780 L600,1830 Z", "#4CCFFF")
    svg.path("M575,1745 L895,1705 L905,1730 L585,1772 Z", "#FFFFFF")
    for x, y in ((180, 1760), (240, 1800), (960, 1560)):
        svg.path(f"M{x},{y} l14,-34 l14,34 l-14,10 Z", "#F4B63E")


def end(svg):
    sky(svg, W, 1200, "#1B1440", "#6B3F8F", "#3A2A6B")
    stars(svg, W, 900, 80, 51)
    rnd = random.Random(6)
    for cx, cy, color in ((300, 420, "#FF8AB8"), (760, 320, "#FFD45C"), (560, 620, "#4CCFFF")):
        import math
        for i in range(18):
            a = math.pi * 2 * i / 18
            svg.stroke(f"M{cx + 30 * math.cos(a):.1f},{cy + 30 * math.sin(a):.1f} L{cx + 130 * math.cos(a):.1f},{cy + 130 * math.sin(a):.1f}", color, 6, opacity="0.85")
        glow(svg, cx, cy, 150, color, 0.35)
    sea(svg, 1200, "#3A2A6B", "#15111F", 540, "#FFD45C")
    svg.path("M0,1560 Q540,1480 1080,1560 L1080,1920 L0,1920 Z", "#2A2140")
    for x in range(80, W, 160):
        y = 1560 + rnd.randint(-20, 20)
        glow(svg, x, y - 40, 80, "#FFD45C", 0.6)
        svg.rect(x - 18, y - 70, 36, 56, "#FFD45C", rx=10)
        svg.rect(x - 4, y - 14, 8, 120, "#15111F")


def cover(svg):
    svg.rect(0, 0, 600, 900, svg.linear([(0, "#FF9A7A"), (60, "#FFC98A"), (100, "#FFE3B0")]))
    glow(svg, 300, 520, 300, "#FFF1C9", 0.7)
    svg.circle(300, 520, 110, "#FFF1C9")
    svg.rect(0, 520, 600, 380, svg.linear([(0, "#F27A9A"), (100, "#6B3F8F")]))
    for i in range(10):
        svg.rect(300 - 40 - i * 12, 540 + i * 30, 80 + i * 24, 6, "#FFF1C9", rx=3, opacity=f"{0.8 - i * 0.06:.2f}")
    string_lights(svg, -10, 60, 610, 90, 60, 9, ["#FFD45C", "#FFFFFF", "#F2605C"])
    with svg.group(transform="translate(120,170) scale(0.42)"):
        hero.body(svg, "#E9B894", "#5A3A22", "Smile", brow="#6B3A22")
        hero.makeup_sunkissed(svg)
        hero.dress_sundress(svg)
        hero.hair_ponytail(svg)
    rnd = random.Random(3)
    for _ in range(10):
        sparkle(svg, rnd.randint(20, 580), rnd.randint(30, 500), rnd.choice((5, 7, 9)), "#FFFFFF", opacity="0.8")


def header(svg):
    svg.rect(0, 0, 1080, 720, svg.linear([(0, "#FFB38A"), (100, "#FFE3B0")]))
    glow(svg, 540, 470, 360, "#FFF6DC", 0.8)
    svg.circle(540, 470, 150, "#FFF1C9")
    svg.rect(0, 470, 1080, 250, svg.linear([(0, "#F28AA0"), (100, "#8F5A9E")]))
    string_lights(svg, -10, 40, 1090, 60, 70, 15, ["#FFD45C", "#FFFFFF", "#F2605C"])
    # Two cups side by side and a heart of petals between them.
    for x, c in ((380, "#FFFFFF"), (700, "#FFFFFF")):
        svg.path(f"M{x - 80},{420} L{x + 80},{420} L{x + 64},{560} Q{x},{590} {x - 64},{560} Z", c)
        svg.path(f"M{x + 74},{450} Q{x + 130},{460} {x + 110},{510} Q{x + 96},{530} {x + 66},{520}", "none", stroke=c, stroke_width="14")
        svg.ellipse(x, 424, 80, 16, "#8C5A3B")
        for k in range(3):
            svg.stroke(f"M{x - 30 + k * 30},{400} Q{x - 50 + k * 30},{360} {x - 30 + k * 30},{320} Q{x - 10 + k * 30},{290} {x - 30 + k * 30},{250}", "#FFFFFF", 6, opacity="0.6")
    svg.path("M540,420 C500,370 440,400 470,450 L540,520 L610,450 C640,400 580,370 540,420 Z", "#F2605C")
    svg.rect(0, 600, 1080, 120, "#A0684A")
    svg.rect(0, 596, 1080, 14, "#F3EFFF")


def _lantern(svg, x, y, r, color, string=True):
    if string:
        svg.stroke(f"M{x},{y - r * 1.6} L{x},{y - r}", "#2A2236", 3)
    glow(svg, x, y, r * 3, color, 0.55)
    svg.ellipse(x, y, r * 0.9, r, color)
    svg.rect(round(x - r * 0.45, 1), round(y - r * 1.05, 1), round(r * 0.9, 1), round(r * 0.22, 1), "#5A3426", rx=3)
    svg.rect(round(x - r * 0.45, 1), round(y + r * 0.85, 1), round(r * 0.9, 1), round(r * 0.22, 1), "#5A3426", rx=3)
    svg.ellipse(round(x - r * 0.3, 1), round(y - r * 0.2, 1), round(r * 0.18, 1), round(r * 0.5, 1), "#FFFFFF", opacity="0.35")


def _palm(svg, x, y, height, lean, trunk="#6B4A3A", leaf="#3F8A4E"):
    top_x, top_y = x + lean, y - height
    svg.stroke(f"M{x},{y} Q{x + lean * 0.2},{y - height * 0.55} {top_x},{top_y}", trunk, 26)
    for a in (-150, -115, -70, -30, 10, 40):
        rad = math.radians(a)
        ex, ey = top_x + 190 * math.cos(rad), top_y + 190 * math.sin(rad) + 60
        mx, my = top_x + 110 * math.cos(rad), top_y + 110 * math.sin(rad) - 40
        svg.path(f"M{top_x},{top_y} Q{mx:.1f},{my:.1f} {ex:.1f},{ey:.1f} Q{mx + 10:.1f},{my + 40:.1f} {top_x},{top_y + 14} Z", leaf)
    svg.circle(top_x, top_y + 10, 16, "#8C5A3B")


def beach(svg):
    sky(svg, W, 1100, "#4CB6E8", "#CDEFFF")
    svg.circle(220, 300, 90, "#FFF6DC")
    glow(svg, 220, 300, 260, "#FFFFFF", 0.5)
    for x, y, s in ((640, 240, 1.1), (900, 420, 0.8)):
        for dx, dy, r in ((0, 0, 60), (60, 10, 50), (-60, 14, 46), (30, -30, 50)):
            svg.circle(x + dx * s, y + dy * s, r * s, "#FFFFFF", opacity="0.85")
    sea(svg, 1000, "#3FA7D6", "#1F6FA0", 220, "#FFFFFF")
    svg.path("M0,1300 Q260,1220 560,1270 Q860,1320 1080,1250 L1080,1920 L0,1920 Z", "#F6D9A8")
    svg.path("M0,1300 Q260,1220 560,1270 Q860,1320 1080,1250 L1080,1290 Q860,1360 560,1310 Q260,1262 0,1340 Z", "#FFFFFF", opacity="0.7")
    svg.path("M0,1560 Q500,1500 1080,1580 L1080,1920 L0,1920 Z", "#EFC98E")
    _palm(svg, 940, 1400, 620, -120)
    # The long table on the sand, laid for the wedding lunch.
    svg.polygon([(120, 1560), (960, 1560), (1040, 1700), (40, 1700)], "#FFFFFF")
    svg.rect(40, 1700, 1000, 26, "#E6DDF0")
    for x in range(140, 960, 110):
        svg.ellipse(x, 1610, 34, 12, "#FFD45C", opacity="0.9")
        svg.rect(x - 3, 1560, 6, 40, "#4CCFFF", opacity="0.7")
    for x in (90, 300, 520, 740, 960):
        for dx, dy, c in ((0, 0, "#FF8AB8"), (16, 8, "#FFFFFF"), (-14, 10, "#F2605C")):
            svg.circle(x + dx, 1580 + dy, 11, c)
    for x, y in ((160, 1820), (420, 1860), (820, 1800)):
        svg.path(f"M{x},{y} q20,-26 40,0 q-20,12 -40,0 Z", "#FF8A7A")


def market(svg):
    sky(svg, W, 1100, "#2E2A6E", "#FF9A7A", "#8F5A9E")
    rooftops(svg, W, 1000, "#4A2F5E", 21, window_color="#FFD45C", min_h=260, max_h=640)
    svg.rect(0, 1000, W, 920, svg.linear([(0, "#7A4A5E"), (100, "#3A2440")]))
    # Cobbles.
    rnd = random.Random(8)
    for row in range(12):
        y = 1060 + row * row * 5 + row * 40
        for k in range(-1, 14):
            x = k * 90 + (row % 2) * 45 + rnd.randint(-8, 8)
            svg.ellipse(x, y, 36 + row * 2, 12 + row, "#5A3448", opacity="0.7")
    # Stalls with striped awnings.
    for x, stripe in ((40, "#F2605C"), (720, "#4CCFFF")):
        svg.rect(x, 1180, 320, 300, "#5A3426")
        svg.rect(x + 10, 1300, 300, 180, "#8C5A3B")
        for k in range(8):
            svg.path(f"M{x - 20 + k * 45},1120 L{x + 25 + k * 45},1120 L{x + 25 + k * 45},1200 "
                     f"Q{x + 2 + k * 45},1230 {x - 20 + k * 45},1200 Z", stripe if k % 2 == 0 else "#FFF1C9")
        for k in range(5):
            _lantern(svg, x + 40 + k * 60, 1280, 22, ("#F2605C", "#FFF1C9", "#FFD45C")[k % 3])
    # Strings of lanterns across the street.
    for y0, sag, n in ((420, 80, 9), (620, 60, 11)):
        svg.stroke(f"M-20,{y0} Q540,{y0 + sag * 2} 1100,{y0}", "#2A2236", 3)
        for i in range(1, n):
            t = i / n
            x = (1 - t) ** 2 * -20 + 2 * (1 - t) * t * 540 + t * t * 1100
            y = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * (y0 + sag * 2) + t * t * y0
            _lantern(svg, round(x, 1), round(y + 40, 1), 26, ("#F2605C", "#FFF1C9", "#FFD45C")[i % 3])
    _lantern(svg, 540, 1560, 60, "#FFD45C", string=False)


def pier(svg):
    sky(svg, W, 1100, "#0F0C2E", "#4A2F6E", "#241A4E")
    stars(svg, W, 900, 110, 77)
    moon(svg, 820, 300, 70)
    sea(svg, 1000, "#2A2160", "#0F0C2E", 820, "#FFF1C9")
    # The pier runs out to the horizon.
    svg.polygon([(480, 1000), (600, 1000), (1080, 1780), (1080, 1920), (0, 1920), (0, 1780)], "#5A3A34")
    for k in range(24):
        t = k / 23
        y = 1000 + t * t * 920
        half = 60 + t * t * 560
        svg.stroke(f"M{540 - half:.1f},{y:.1f} L{540 + half:.1f},{y:.1f}", "#3A2420", 3 + t * 5)
    for side in (-1, 1):
        for k in range(9):
            t = (k + 1) / 9
            y = 1000 + t * t * 900
            x = 540 + side * (70 + t * t * 560)
            post_h = 30 + t * 160
            svg.rect(round(x - 4 - t * 6, 1), round(y - post_h, 1), round(8 + t * 12, 1), round(post_h, 1), "#2A1A18")
            _lantern(svg, round(x, 1), round(y - post_h - 10 - t * 20, 1), round(8 + t * 30, 1),
                     ("#FFD45C", "#F2605C", "#FFF1C9")[k % 3], string=False)


def storm(svg):
    sky(svg, W, 1200, "#1A1A2E", "#4A5A7A", "#2E3450")
    for x, y, s in ((200, 200, 1.6), (700, 140, 1.9), (480, 420, 1.3), (960, 380, 1.2)):
        for dx, dy, r in ((0, 0, 70), (70, 16, 60), (-70, 20, 56), (30, -36, 60)):
            svg.circle(x + dx * s, y + dy * s, r * s, "#3A4058", opacity="0.9")
    svg.path("M640,300 L590,520 L650,520 L580,780 L720,470 L660,470 L720,300 Z", "#FFF6C9")
    glow(svg, 640, 520, 320, "#FFF6C9", 0.35)
    sea(svg, 1100, "#34506E", "#16243A", 640, "#9FB8D8")
    rnd = random.Random(12)
    for k in range(9):
        x = k * 140 - 40
        svg.path(f"M{x},1150 q50,-70 110,-20 q-30,-10 -40,30 Z", "#DDE8F5", opacity="0.8")
    # The clifftop garden, soaked, with the arch blown over.
    svg.path("M0,1380 Q300,1300 640,1360 Q900,1400 1080,1330 L1080,1920 L0,1920 Z", "#2F5A3A")
    svg.path("M0,1560 Q540,1500 1080,1580 L1080,1920 L0,1920 Z", "#24462E")
    svg.path("M160,1700 Q360,1420 620,1560 L600,1590 Q360,1470 190,1720 Z", "#F3EFFF")
    for k in range(14):
        t = k / 13
        x = 170 + t * 440 + rnd.randint(-14, 14)
        y = 1700 - math.sin(t * math.pi) * 200 + rnd.randint(-14, 14)
        svg.circle(round(x, 1), round(y, 1), rnd.randint(14, 22), rnd.choice(["#FF8AB8", "#F2605C", "#FFC2D6"]))
    _palm(svg, 900, 1500, 520, -200, trunk="#3A2A2A", leaf="#1F4A2E")
    # Rain.
    for _ in range(170):
        x, y = rnd.randint(-100, W), rnd.randint(0, H)
        svg.stroke(f"M{x},{y} l-24,70", "#BFD4F0", 3, opacity=f"{rnd.uniform(0.25, 0.6):.2f}")


def cliffs(svg):
    sky(svg, W, 1100, "#5AB8F0", "#FFE3C4", "#A8DCF8")
    svg.circle(860, 360, 100, "#FFF6DC")
    glow(svg, 860, 360, 300, "#FFFFFF", 0.6)
    sea(svg, 980, "#3FA7D6", "#1F5F90", 860, "#FFFFFF")
    # The cliff with its lawn, and the rebuilt arch at its edge.
    svg.path("M0,1180 Q300,1120 620,1160 Q820,1190 1080,1120 L1080,1920 L0,1920 Z", "#7FBF6A")
    svg.path("M0,1180 Q300,1120 620,1160 Q820,1190 1080,1120 L1080,1160 Q820,1230 620,1200 Q300,1160 0,1220 Z", "#A8D88A")
    svg.path("M0,1500 Q540,1430 1080,1520 L1080,1920 L0,1920 Z", "#5FA05A")
    svg.path("M330,1460 L330,900 Q540,660 750,900 L750,1460 L716,1460 L716,910 Q540,710 364,910 L364,1460 Z", "#F3EFFF")
    rnd = random.Random(5)
    for i in range(40):
        t = i / 39
        if 0.12 < t < 0.88:
            a = math.pi * (1 - (t - 0.12) / 0.76)
            x, y = 540 + 200 * math.cos(a), 900 - 200 * math.sin(a)
        else:
            x = 347 if t <= 0.12 else 733
            y = 920 + (t if t <= 0.12 else 1 - t) / 0.12 * 520
        svg.circle(round(x + rnd.randint(-12, 12), 1), round(y + rnd.randint(-12, 12), 1), rnd.randint(16, 26),
                   rnd.choice(["#FF6F61", "#FF8AB8", "#FFFFFF", "#FFB38A"]))
    # Guests' chairs with bows, and the aisle.
    svg.polygon([(480, 1460), (600, 1460), (720, 1920), (360, 1920)], "#FFFFFF", opacity="0.85")
    for row in range(4):
        y = 1520 + row * 100
        size = 44 + row * 12
        for side in (-1, 1):
            for k in range(3):
                x = 540 + side * (160 + row * 46 + k * (size + 34))
                svg.rect(round(x - size / 2, 1), y - size, size, size * 0.9, "#FFFFFF", rx=6)
                svg.circle(round(x, 1), y - size, size * 0.22, "#FF6F61")
    for x, y in ((90, 1300), (1000, 1280)):
        for k in range(4):
            _lantern(svg, x, y - k * 70, 18, ("#FFD45C", "#FF6F61")[k % 2], string=False)


def loading_lanterns(svg):
    sky(svg, W, H, "#1B1440", "#3A2A6B", "#6B3F8F")
    stars(svg, W, 1100, 90, 31)
    rnd = random.Random(17)
    for _ in range(26):
        x, y = rnd.randint(60, 1020), rnd.randint(200, 1500)
        _lantern(svg, x, y, rnd.randint(18, 44), rnd.choice(["#FFD45C", "#F2605C", "#FFF1C9"]), string=False)
    sea(svg, 1500, "#3A2A6B", "#15111F", 540, "#FFD45C")


def banner(svg):
    svg.rect(0, 0, 1080, 600, svg.linear([(0, "#FF9A7A"), (70, "#FFC98A"), (100, "#FFE3B0")], x1="0%", y1="0%", x2="100%", y2="0%"))
    glow(svg, 760, 380, 320, "#FFF1C9", 0.8)
    svg.circle(760, 380, 110, "#FFF1C9")
    svg.rect(0, 380, 1080, 220, svg.linear([(0, "#F27A9A"), (100, "#6B3F8F")]))
    for i in range(8):
        svg.rect(760 - 40 - i * 14, 396 + i * 24, 80 + i * 28, 6, "#FFF1C9", rx=3, opacity=f"{0.8 - i * 0.08:.2f}")
    string_lights(svg, -10, 30, 1090, 50, 40, 16, ["#FFD45C", "#FFFFFF", "#F2605C"])
    with svg.group(transform="translate(90,60) scale(0.36)"):
        hero.body(svg, "#E9B894", "#5A3A22", "Smile", brow="#6B3A22")
        hero.makeup_sunkissed(svg)
        hero.dress_sundress(svg)
        hero.hair_ponytail(svg)
    for x, y in ((470, 120), (560, 200), (980, 140), (420, 300)):
        sparkle(svg, x, y, 10, "#FFFFFF", opacity="0.85")


def postcard_cover(svg):
    svg.rect(0, 0, 600, 900, svg.linear([(0, "#6CC4F0"), (100, "#E4F6FF")]))
    glow(svg, 440, 200, 200, "#FFFFFF", 0.7)
    svg.circle(440, 200, 70, "#FFF6DC")
    svg.rect(0, 480, 600, 420, svg.linear([(0, "#3FA7D6"), (100, "#1F5F90")]))
    for i in range(7):
        svg.rect(440 - 30 - i * 10, 500 + i * 26, 60 + i * 20, 5, "#FFFFFF", rx=3, opacity=f"{0.7 - i * 0.08:.2f}")
    # The little blue boat with a coral sail.
    svg.path("M120,640 L480,640 Q450,720 380,730 L200,730 Q140,720 120,640 Z", "#2F6FB0")
    svg.rect(120, 632, 360, 14, "#F3EFFF")
    svg.rect(296, 330, 10, 310, "#8C5A3B")
    svg.path("M306,340 Q430,470 450,620 L306,620 Z", "#FF6F61")
    svg.path("M296,380 Q200,500 170,620 L296,620 Z", "#FFF1C9")
    for x in (60, 540):
        svg.path(f"M{x - 30},780 q30,-30 60,0", "none", stroke="#FFFFFF", stroke_width="6")
    # A postcard stamp in the corner, drawn, not written.
    svg.rect(460, 40, 110, 130, "#FFFFFF", rx=6)
    svg.rect(472, 52, 86, 106, "#FF8AB8", rx=4)
    svg.circle(515, 100, 26, "#FFD45C")


def postcard_header(svg):
    svg.rect(0, 0, 1080, 720, svg.linear([(0, "#6CC4F0"), (100, "#E4F6FF")]))
    glow(svg, 820, 240, 260, "#FFFFFF", 0.7)
    svg.circle(820, 240, 90, "#FFF6DC")
    svg.rect(0, 430, 1080, 290, svg.linear([(0, "#3FA7D6"), (100, "#1F5F90")]))
    svg.path("M300,560 L780,560 Q740,650 650,660 L420,660 Q340,650 300,560 Z", "#2F6FB0")
    svg.rect(300, 552, 480, 14, "#F3EFFF")
    svg.rect(536, 200, 12, 360, "#8C5A3B")
    svg.path("M548,210 Q700,380 730,540 L548,540 Z", "#FF6F61")
    svg.path("M536,260 Q420,400 380,540 L536,540 Z", "#FFF1C9")
    svg.rect(0, 660, 1080, 60, "#F6D9A8")


# The heroine's pictures beyond the shared faces, and this story's own item layers ---------

def blushing(svg, tone, eye, brow):
    hero.body(svg, tone, eye, "Smile", brow=brow)
    cheek = svg.radial([(0, "#F0507A", 0.75), (100, "#F0507A", 0)])
    svg.ellipse(350, 430, 46, 28, cheek)
    svg.ellipse(500, 430, 46, 28, cheek)
    for x in (336, 350, 364, 486, 500, 514):
        svg.stroke(f"M{x + 4},{420} l-8,14", "#C0405A", 3, opacity="0.6")


def makeup_golden(svg):
    hero.blush(svg, "#F4A03E", 0.55)
    svg.stroke("M346,372 Q334,362 322,356", "#B8862A", 6)
    svg.stroke("M504,372 Q516,362 528,356", "#B8862A", 6)
    svg.ellipse(378, 356, 30, 8, "#F4C45C", opacity="0.55")
    svg.ellipse(472, 356, 30, 8, "#F4C45C", opacity="0.55")
    for x, y in ((326, 400), (524, 400), (425, 416)):
        sparkle(svg, x, y, 8, "#FFE08A")
    svg.path("M404,458 Q425,470 446,458 Q425,480 404,458 Z", "#D9603E", opacity="0.8")


def dress_silk(svg):
    silk = svg.linear([(0, "#FF9A7A"), (55, "#FF6F61"), (100, "#C2405A")])
    svg.rect(312, 602, 30, 62, "#FF8A6A", rx=10)
    svg.rect(508, 602, 30, 62, "#FF8A6A", rx=10)
    svg.path("M288,650 C350,630 500,630 562,650 L572,708 C578,800 584,880 588,940 "
             "C612,1080 650,1300 668,1470 C560,1500 290,1500 182,1470 C200,1300 238,1080 262,940 "
             "C266,880 272,800 278,708 Z", silk)
    svg.path("M288,650 C350,630 500,630 562,650 L566,680 C500,664 350,664 284,680 Z", "#FFC2A8")
    svg.rect(266, 930, 318, 30, "#FFD45C", rx=12)
    svg.circle(330, 945, 20, "#FFF1C9")
    for k in range(5):
        x = 300 + k * 60
        svg.stroke(f"M{x},990 C{x - 20},1200 {x - 50 - k * 4},1350 {x - 70 - k * 6},1470", "#FFB38A", 5, opacity="0.6")


def hair_braid(svg, base="#8C4A22", light="#C97A44"):
    fill = svg.linear([(0, light), (100, base)], x1="0%", y1="0%", x2="30%", y2="100%")
    svg.path("M302,360 C290,232 360,182 430,182 C506,182 566,236 550,362 C540,318 512,286 470,276 "
             "C430,296 370,300 330,290 C316,310 306,332 302,360 Z", fill)
    # The braid laid over the crown from ear to ear.
    for k in range(13):
        a = math.pi * (1 - k / 12)
        x, y = 425 + 132 * math.cos(a), 300 - 112 * math.sin(a)
        svg.ellipse(round(x, 1), round(y, 1), 30, 22, fill, transform=f"rotate({-math.degrees(a) + 90:.1f} {x:.1f} {y:.1f})")
        svg.stroke(f"M{x - 14:.1f},{y + 4:.1f} Q{x:.1f},{y - 10:.1f} {x + 14:.1f},{y + 4:.1f}", hero.shade(light, 1.3), 4, opacity="0.7")
    for x, y, c in ((330, 270, "#FFFFFF"), (425, 186, "#FF8AB8"), (520, 270, "#FFFFFF")):
        svg.circle(x, y, 12, c)


SKINS = {"sun": ("#E9B894", "#5A3A22", "#6B3A22"), "shore": ("#8D5A3B", "#2E1A10", "#1A100A"),
         "pearl": ("#F6D5C3", "#3F7FBF", "#A0502A")}
FACES = ("Normal", "Smile", "Surprised", "Confused", "Sad")


def _save(path, width, height, draw):
    svg = Svg(width, height)
    draw(svg)
    svg.save(path)


def build(root):
    base = f"{root}/summer-contract"
    for name, draw in (("terrace", terrace), ("garden", garden), ("beach", beach), ("market", market),
                       ("pier", pier), ("storm", storm), ("cliffs", cliffs)):
        _save(f"{base}/backgrounds/{name}.svg", W, H, draw)
    for name, draw in (("loading", loading), ("loading-lanterns", loading_lanterns), ("end", end)):
        _save(f"{base}/{name}.svg", W, H, draw)
    _save(f"{base}/cover.svg", 600, 900, cover)
    _save(f"{base}/header.svg", 1080, 720, header)
    _save(f"{base}/banner.svg", 1080, 600, banner)
    _save(f"{base}/postcard/cover.svg", 600, 900, postcard_cover)
    _save(f"{base}/postcard/header.svg", 1080, 720, postcard_header)
    for skin, (tone, eye, brow) in SKINS.items():
        for emotion in FACES:
            hero.skin_picture(f"{base}/heroine/{skin}/{emotion.lower()}.svg", tone, eye, emotion, brow=brow)
        _save(f"{base}/heroine/{skin}/blushing.svg", hero.W, hero.H,
              lambda svg, t=tone, e=eye, b=brow: blushing(svg, t, e, b))
    for name, draw in (("makeup-sunkissed", hero.makeup_sunkissed), ("makeup-coral", hero.makeup_coral),
                       ("makeup-golden", makeup_golden),
                       ("dress-sundress", hero.dress_sundress), ("dress-jumpsuit", hero.dress_jumpsuit),
                       ("dress-silk", dress_silk),
                       ("hair-ponytail", hero.hair_ponytail), ("hair-curls", hero.hair_curls),
                       ("hair-braid", hair_braid)):
        hero.item_picture(f"{base}/items/{name}.svg", draw)
