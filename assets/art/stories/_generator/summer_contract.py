"""Art of "The Summer Contract": a seaside town in July."""

import random

import heroine as hero
from scenery import glow, rooftops, sky, sparkle, stars, string_lights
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


def build(root):
    base = f"{root}/summer-contract"
    for name, draw in (("terrace", terrace), ("garden", garden)):
        svg = Svg(W, H)
        draw(svg)
        svg.save(f"{base}/backgrounds/{name}.svg")
    for name, draw in (("loading", loading), ("end", end)):
        svg = Svg(W, H)
        draw(svg)
        svg.save(f"{base}/{name}.svg")
    svg = Svg(600, 900)
    cover(svg)
    svg.save(f"{base}/cover.svg")
    svg = Svg(1080, 720)
    header(svg)
    svg.save(f"{base}/header.svg")
    skins = {"sun": ("#E9B894", "#5A3A22", "#6B3A22"), "shore": ("#8D5A3B", "#2E1A10", "#1A100A")}
    for skin, (tone, eye, brow) in skins.items():
        for emotion in ("Normal", "Smile", "Surprised", "Confused"):
            hero.skin_picture(f"{base}/heroine/{skin}/{emotion.lower()}.svg", tone, eye, emotion, brow=brow)
    for name, draw in (("makeup-sunkissed", hero.makeup_sunkissed), ("makeup-coral", hero.makeup_coral),
                       ("dress-sundress", hero.dress_sundress), ("dress-jumpsuit", hero.dress_jumpsuit),
                       ("hair-ponytail", hero.hair_ponytail), ("hair-curls", hero.hair_curls)):
        hero.item_picture(f"{base}/items/{name}.svg", draw)
