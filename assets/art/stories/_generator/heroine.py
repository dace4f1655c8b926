"""The heroine on the shared 850x1700 view box: skin pictures (one per emotion, the face alone
changes) and the item layers (makeup, dress, hair) that stack on them."""

from svg import Svg

W, H = 850, 1700


def shade(color, factor):
    """Darkens (factor < 1) or lightens (factor > 1) a #rrggbb colour."""
    r, g, b = (int(color[i:i + 2], 16) for i in (1, 3, 5))
    if factor < 1:
        r, g, b = (int(c * factor) for c in (r, g, b))
    else:
        r, g, b = (int(c + (255 - c) * (factor - 1)) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


HEAD = ("M425,215 C500,215 547,272 547,352 C547,430 505,490 425,506 "
        "C345,490 303,430 303,352 C303,272 350,215 425,215 Z")
TORSO = ("M300,612 C340,592 380,586 425,586 C470,586 510,592 550,612 C584,628 598,662 596,704 "
         "L580,900 C576,960 590,1010 598,1060 L252,1060 C260,1010 274,960 270,900 L254,704 "
         "C252,662 266,628 300,612 Z")
LEFT_ARM = "M292,650 C268,720 258,800 256,880 C252,960 246,1020 240,1075"
RIGHT_ARM = "M558,650 C582,720 592,800 594,880 C598,960 604,1020 610,1075"
LEFT_LEG = "M298,1040 L424,1040 C420,1150 410,1240 404,1310 C398,1400 396,1500 392,1592 L346,1592 C338,1500 330,1400 328,1310 C318,1230 300,1140 298,1040 Z"
RIGHT_LEG = "M426,1040 L552,1040 C550,1140 532,1230 522,1310 C520,1400 512,1500 504,1592 L458,1592 C454,1500 452,1400 446,1310 C440,1240 430,1150 426,1040 Z"


def body(svg, tone, eye, emotion, base_top="#6E6A86", base_shorts="#4A4660", brow="#4A3426"):
    light, dark = shade(tone, 1.12), shade(tone, 0.84)
    skin = svg.linear([(0, light), (100, tone)], x1="0%", y1="0%", x2="100%", y2="100%")
    limb = svg.linear([(0, tone), (100, dark)], x1="0%", y1="0%", x2="100%", y2="0%")
    # Legs, shoes.
    svg.path(LEFT_LEG, limb)
    svg.path(RIGHT_LEG, limb)
    svg.ellipse(362, 1606, 50, 22, "#3A3350")
    svg.ellipse(488, 1606, 50, 22, "#3A3350")
    # Arms behind the torso's edge, hands.
    svg.stroke(LEFT_ARM, tone, 58)
    svg.stroke(RIGHT_ARM, tone, 58)
    svg.ellipse(238, 1108, 30, 44, tone)
    svg.ellipse(612, 1108, 30, 44, tone)
    # Neck and torso.
    svg.path("M388,470 L462,470 L470,604 L380,604 Z", skin)
    svg.path("M388,500 C410,530 440,530 462,500 L464,560 C440,578 410,578 386,560 Z", dark, opacity="0.45")
    svg.path(TORSO, skin)
    # Base clothes: a soft top and shorts, so every skin is dressed on its own.
    top = svg.linear([(0, shade(base_top, 1.15)), (100, base_top)])
    svg.rect(316, 606, 22, 56, base_top, rx=8)
    svg.rect(512, 606, 22, 56, base_top, rx=8)
    svg.path("M294,660 C340,644 510,644 556,660 L566,710 L582,1004 L268,1004 L284,710 Z", top)
    svg.path("M268,992 L582,992 L588,1150 L440,1150 L425,1084 L410,1150 L262,1150 Z", base_shorts)
    # Head: ears, face, a close cap of hair that every hairstyle covers.
    svg.ellipse(305, 378, 17, 30, tone)
    svg.ellipse(545, 378, 17, 30, tone)
    svg.path(HEAD, skin)
    svg.path("M306,330 C300,240 360,200 428,200 C500,200 552,246 544,330 C520,282 480,262 425,262 "
             "C370,262 330,282 306,330 Z", brow)
    face(svg, tone, eye, emotion, brow)


def _eye(svg, cx, cy, rx, ry, eye, lash="#2A1E2E"):
    svg.ellipse(cx, cy, rx, ry, "#FFFFFF")
    iris_r = min(15, ry + 1)
    svg.circle(cx, cy + 1, iris_r, eye)
    svg.circle(cx, cy + 1, iris_r * 0.48, "#1A1420")
    svg.circle(cx + 5, cy - 5, 4, "#FFFFFF")
    svg.stroke(f"M{cx - rx - 2},{cy + 1} Q{cx},{cy - ry * 1.75} {cx + rx + 2},{cy + 1}", lash, 5)


def _lid(svg, cx, cy, rx, depth, tone):
    """Skin over the top of an eye: a lowered upper lid."""
    svg.path(f"M{cx - rx - 4},{cy - 30} L{cx + rx + 4},{cy - 30} L{cx + rx + 4},{cy + 1} "
             f"Q{cx},{cy - 22 + depth} {cx - rx - 4},{cy + 1} Z", tone)
    svg.stroke(f"M{cx - rx - 2},{cy + 1} Q{cx},{cy - 22 + depth} {cx + rx + 2},{cy + 1}", "#2A1E2E", 5)


def face(svg, tone, eye, emotion, brow):
    lip = shade(tone, 0.62)
    mouth_dark = "#7A2E3A"
    nose = shade(tone, 0.78)
    L, R, Y = 378, 472, 378
    if emotion == "Normal":
        _eye(svg, L, Y, 30, 19, eye)
        _eye(svg, R, Y, 30, 19, eye)
        svg.stroke("M342,330 Q378,316 410,326", brow, 9)
        svg.stroke("M440,326 Q472,316 508,330", brow, 9)
        svg.stroke("M400,460 Q425,474 450,460", lip, 6)
    elif emotion == "Smile":
        _eye(svg, L, Y, 30, 17, eye)
        _eye(svg, R, Y, 30, 17, eye)
        svg.path(f"M{L - 34},{Y + 20} Q{L},{Y + 2} {L + 34},{Y + 20} L{L + 34},{Y + 30} L{L - 34},{Y + 30} Z", tone)
        svg.path(f"M{R - 34},{Y + 20} Q{R},{Y + 2} {R + 34},{Y + 20} L{R + 34},{Y + 30} L{R - 34},{Y + 30} Z", tone)
        svg.stroke("M342,322 Q378,306 410,318", brow, 9)
        svg.stroke("M440,318 Q472,306 508,322", brow, 9)
        svg.path("M390,450 Q425,500 460,450 Q425,462 390,450 Z", mouth_dark)
        svg.path("M397,453 Q425,464 453,453 L449,462 Q425,472 401,462 Z", "#FFFFFF")
    elif emotion == "Sad":
        _eye(svg, L, Y + 2, 29, 18, eye)
        _eye(svg, R, Y + 2, 29, 18, eye)
        _lid(svg, L, Y + 2, 29, 14, tone)
        _lid(svg, R, Y + 2, 29, 14, tone)
        svg.stroke("M342,334 Q372,326 408,312", brow, 9)
        svg.stroke("M442,312 Q478,326 508,334", brow, 9)
        svg.stroke("M402,470 Q425,454 448,470", lip, 6)
    elif emotion == "Surprised":
        _eye(svg, L, Y, 31, 24, eye)
        _eye(svg, R, Y, 31, 24, eye)
        svg.stroke("M340,314 Q378,292 412,310", brow, 9)
        svg.stroke("M438,310 Q472,292 510,314", brow, 9)
        svg.ellipse(425, 466, 15, 19, mouth_dark)
    elif emotion == "Confused":
        _eye(svg, L, Y, 30, 19, eye)
        _eye(svg, R, Y + 1, 30, 16, eye)
        svg.stroke("M342,318 Q378,298 410,314", brow, 9)
        svg.stroke("M440,330 Q472,324 508,330", brow, 9)
        svg.stroke("M402,464 Q414,456 426,464 Q438,472 450,460", lip, 6)
    elif emotion == "Determined":
        _eye(svg, L, Y + 1, 30, 18, eye)
        _eye(svg, R, Y + 1, 30, 18, eye)
        _lid(svg, L, Y + 1, 30, 10, tone)
        _lid(svg, R, Y + 1, 30, 10, tone)
        svg.stroke("M342,322 Q378,320 410,336", brow, 9)
        svg.stroke("M440,336 Q472,320 508,322", brow, 9)
        svg.stroke("M404,463 L442,462 Q450,460 454,454", lip, 6)
    else:
        raise ValueError(emotion)
    svg.stroke("M421,398 Q413,424 426,430", nose, 4)


def skin_picture(path, tone, eye, emotion, brow="#4A3426"):
    svg = Svg(W, H)
    body(svg, tone, eye, emotion, brow=brow)
    svg.save(path)


# Item layers --------------------------------------------------------------------------------

def item_picture(path, draw):
    svg = Svg(W, H)
    draw(svg)
    svg.save(path)


def blush(svg, color, opacity):
    fill = svg.radial([(0, color, opacity), (100, color, 0)])
    svg.ellipse(352, 432, 40, 24, fill)
    svg.ellipse(498, 432, 40, 24, fill)


def makeup_rosy(svg):
    blush(svg, "#F0708A", 0.7)
    for x, y in ((338, 412), (352, 420), (366, 410), (484, 410), (498, 420), (512, 412), (346, 428), (504, 428)):
        svg.circle(x, y, 3, "#A0604A", opacity="0.55")


def _sparkle(svg, x, y, r, color):
    svg.path(f"M{x},{y - r} Q{x + r * 0.18},{y - r * 0.18} {x + r},{y} Q{x + r * 0.18},{y + r * 0.18} {x},{y + r} "
             f"Q{x - r * 0.18},{y + r * 0.18} {x - r},{y} Q{x - r * 0.18},{y - r * 0.18} {x},{y - r} Z", color)


def makeup_starlight(svg):
    blush(svg, "#B27CF2", 0.6)
    svg.stroke("M348,376 L328,362", "#2A1E2E", 5)
    svg.stroke("M502,376 L522,362", "#2A1E2E", 5)
    _sparkle(svg, 330, 404, 11, "#FFE08A")
    _sparkle(svg, 318, 388, 6, "#FFF4CC")
    _sparkle(svg, 520, 404, 11, "#FFE08A")
    _sparkle(svg, 532, 388, 6, "#FFF4CC")


def makeup_sunkissed(svg):
    blush(svg, "#F2945C", 0.65)
    for x, y in ((390, 408), (400, 414), (410, 406), (440, 406), (450, 414), (460, 408),
                 (342, 418), (356, 426), (494, 426), (508, 418)):
        svg.circle(x, y, 3, "#8C5030", opacity="0.6")


def makeup_coral(svg):
    blush(svg, "#FF6F61", 0.6)
    svg.stroke("M348,376 L330,366", "#2A1E2E", 4)
    svg.stroke("M502,376 L520,366", "#2A1E2E", 4)
    svg.ellipse(352, 416, 10, 5, "#FFFFFF", opacity="0.5")
    svg.ellipse(498, 416, 10, 5, "#FFFFFF", opacity="0.5")


def dress_coat(svg):
    coat = svg.linear([(0, "#2F6F7A"), (100, "#1D4852")])
    svg.stroke(LEFT_ARM, "#245A64", 70)
    svg.stroke(RIGHT_ARM, "#245A64", 70)
    svg.rect(206, 1040, 66, 30, "#E8C36A", rx=12)
    svg.rect(578, 1040, 66, 30, "#E8C36A", rx=12)
    svg.path("M292,612 C340,592 380,588 425,598 C470,588 510,592 558,612 C590,628 602,665 600,705 "
             "L585,900 C592,1000 610,1180 626,1362 L224,1362 C240,1180 258,1000 265,900 L250,705 "
             "C248,665 260,628 292,612 Z", coat)
    svg.path("M392,598 L425,700 L458,598 Z", "#F3EFFF")
    svg.path("M372,598 L425,740 L400,598 Z", "#3E8A96")
    svg.path("M478,598 L425,740 L450,598 Z", "#3E8A96")
    svg.path("M425,740 L425,1362", "none", stroke="#163A42", stroke_width="5")
    svg.rect(268, 890, 314, 36, "#163A42", rx=10)
    svg.rect(400, 884, 50, 48, "#E8C36A", rx=8)
    for y in (790, 980, 1080):
        svg.circle(444, y, 9, "#E8C36A")
    svg.path("M300,1180 C380,1200 470,1200 550,1180 L556,1230 C470,1250 380,1250 294,1230 Z", "#163A42", opacity="0.5")


def dress_gown(svg):
    gown = svg.linear([(0, "#6B3FA0"), (60, "#4A2577"), (100, "#2E1650")])
    svg.rect(312, 604, 30, 60, "#4A2577", rx=10)
    svg.rect(508, 604, 30, 60, "#4A2577", rx=10)
    svg.path("M288,650 C350,632 500,632 562,650 L572,708 C578,800 584,880 588,940 "
             "C618,1120 664,1400 690,1598 L160,1598 C186,1400 232,1120 262,940 "
             "C266,880 272,800 278,708 Z", gown)
    svg.path("M284,690 C350,676 500,676 566,690 L566,712 C500,698 350,698 284,712 Z", "#9B6FD6")
    svg.path("M272,940 C350,960 500,960 578,940 L584,972 C500,990 350,990 266,972 Z", "#9B6FD6", opacity="0.8")
    for x, y, r in ((330, 1120, 7), (470, 1210, 6), (400, 1340, 8), (560, 1400, 6), (260, 1460, 7),
                    (520, 1520, 8), (360, 1540, 5), (610, 1560, 5), (440, 1060, 5), (230, 1570, 6)):
        _sparkle(svg, x, y, r * 1.6, "#E9DBFF")


def dress_sundress(svg):
    body = svg.linear([(0, "#FFD45C"), (100, "#F4B63E")])
    svg.rect(313, 600, 28, 64, "#F4B63E", rx=9)
    svg.rect(509, 600, 28, 64, "#F4B63E", rx=9)
    svg.path("M290,654 C350,638 500,638 560,654 L570,706 C576,800 582,860 588,920 "
             "C626,1040 662,1170 672,1260 C560,1290 290,1290 178,1260 C188,1170 224,1040 262,920 "
             "C268,860 274,800 280,706 Z", body)
    svg.rect(268, 900, 314, 30, "#FFFFFF", rx=12)
    for x, y in ((330, 760), (470, 800), (400, 1010), (300, 1120), (520, 1090), (420, 1200),
                 (600, 1210), (240, 1220), (380, 700), (520, 720)):
        for dx, dy in ((0, -11), (11, 0), (0, 11), (-11, 0)):
            svg.circle(x + dx, y + dy, 8, "#FFFFFF")
        svg.circle(x, y, 6, "#F2605C")


def dress_jumpsuit(svg):
    suit = svg.linear([(0, "#9DC3A5"), (100, "#6E9C7A")])
    svg.stroke("M292,650 C276,700 268,740 264,790", "#8DB896", 70)
    svg.stroke("M558,650 C574,700 582,740 586,790", "#8DB896", 70)
    svg.path("M292,614 C340,594 380,590 425,600 C470,590 510,594 558,614 C588,630 600,665 598,705 "
             "L582,900 C584,960 592,1010 600,1060 C586,1220 540,1420 520,1592 L440,1592 "
             "C436,1420 432,1250 425,1120 C418,1250 414,1420 410,1592 L330,1592 "
             "C310,1420 264,1220 250,1060 C258,1010 266,960 268,900 L252,705 C250,665 262,630 292,614 Z", suit)
    svg.path("M380,598 L425,700 L470,598 L455,596 L425,672 L395,596 Z", "#5C8A68")
    svg.rect(264, 900, 322, 34, "#C9A66B", rx=12)
    svg.circle(425, 917, 12, "#F3EFFF")
    for y in (760, 830):
        svg.circle(425, y, 8, "#F3EFFF")


def _hair(svg, base, light, shapes, highlights):
    fill = svg.linear([(0, light), (100, base)], x1="0%", y1="0%", x2="30%", y2="100%")
    for shape in shapes:
        svg.path(shape, fill)
    for h in highlights:
        svg.stroke(h, shade(light, 1.25), 7, opacity="0.8")


def hair_waves(svg, base="#6B3A22", light="#A0623A"):
    _hair(svg, base, light, [
        "M300,372 C284,228 356,178 432,180 C512,182 572,240 554,376 C546,332 522,292 472,274 "
        "C448,296 384,304 338,290 C318,312 306,340 300,372 Z",
        "M312,300 C270,400 280,520 256,630 C244,710 262,800 296,850 C312,800 330,760 340,700 "
        "C352,620 344,540 336,470 C330,420 326,360 332,320 Z",
        "M538,300 C580,400 570,520 594,630 C606,710 588,800 554,850 C538,800 520,760 510,700 "
        "C498,620 506,540 514,470 C520,420 524,360 518,320 Z",
    ], ["M360,220 C400,200 460,200 500,222", "M296,520 C300,600 292,680 300,760",
        "M554,520 C550,600 558,680 550,760"])


def hair_bob(svg, base="#1E2436", light="#3C4A70"):
    _hair(svg, base, light, [
        "M298,384 C282,236 354,184 428,184 C506,184 572,238 556,388 C562,444 556,494 538,524 "
        "L500,520 C520,472 528,420 522,332 C470,300 404,292 342,304 C326,362 330,452 350,520 "
        "L314,524 C294,492 290,440 298,384 Z",
    ], ["M350,226 C400,204 460,204 510,228", "M312,400 C310,440 314,480 322,508"])


def hair_ponytail(svg, base="#B5532A", light="#E0814A"):
    _hair(svg, base, light, [
        "M302,360 C290,232 360,182 430,182 C506,182 566,236 550,362 C540,318 512,286 470,276 "
        "C430,296 370,300 330,290 C316,310 306,332 302,360 Z",
        "M470,196 C540,150 620,170 640,240 C660,320 630,420 650,520 C600,470 590,400 596,330 "
        "C600,270 560,236 510,232 Z",
    ], ["M362,222 C400,202 456,202 494,218", "M620,260 C628,330 616,400 632,470"])
    svg.ellipse(486, 208, 24, 18, "#F2605C")


def hair_curls(svg, base="#1A1414", light="#4A3A36"):
    fill = svg.linear([(0, light), (100, base)], x1="0%", y1="0%", x2="30%", y2="100%")
    # A round crown of curls around the face.
    for cx, cy, r in ((340, 250, 62), (425, 210, 70), (510, 250, 62), (300, 320, 50), (550, 320, 50),
                      (382, 226, 56), (468, 226, 56), (292, 392, 40), (558, 392, 40), (300, 450, 32),
                      (550, 450, 32)):
        svg.circle(cx, cy, r, fill)
    svg.path("M318,332 C360,290 490,290 532,332 C520,300 480,276 425,276 C370,276 330,300 318,332 Z", base)
    for cx, cy in ((360, 220), (430, 180), (500, 222), (300, 300), (552, 300)):
        svg.stroke(f"M{cx - 14},{cy} Q{cx},{cy - 14} {cx + 14},{cy}", shade(light, 1.3), 5, opacity="0.7")
