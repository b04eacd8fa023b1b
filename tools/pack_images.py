"""Placeholder pictures: every image the game loads, sized for its layout.

Each scene has its own colour family. Cut-out objects are transparent around
their shape; a short caption is added where the shape alone cannot tell.
"""
import math
import random
import zlib

from PIL import Image, ImageFilter

from pack_draw import (Canvas, darker, heart_points, lighter, mix, new, radial, rgba, shadow,
                       vgradient)

W, H = 1024, 768
# A background the scene keeps at scale 1 under the wide layout's 0.8 is
# drawn this wide, so that it still spans the screen.
WIDE = 1280

PINK = (244, 114, 170)
ROSE = (226, 72, 120)
RED = (220, 40, 60)
PURPLE = (150, 90, 200)
LILAC = (196, 160, 232)
SKY = (120, 190, 245)
GREEN = (100, 190, 90)
WOOD = (176, 112, 60)
CHOC = (120, 66, 34)
GOLD = (240, 190, 60)
BLUE = (70, 120, 220)
TEAL = (60, 180, 180)
ORANGE = (245, 150, 60)
WHITE = (255, 255, 255)
INK = (70, 40, 90)
SKIN = (250, 214, 184)


def rng(name):
    return random.Random(zlib.crc32(name.encode("utf-8")))


# --------------------------------------------------------------------------
# Backgrounds


def scene_bg(name, top, bottom, motif="hearts", floor=None, caption=None, motif_colour=None, w=W):
    """Full-screen background: gradient, a floor band and a light pattern."""
    img = vgradient(w, H, top, bottom)
    c = Canvas(w, H, ss=1)
    c.img = img
    from PIL import ImageDraw
    c.d = ImageDraw.Draw(img, "RGBA")
    r = rng(name)
    mc = rgba(motif_colour or lighter(top, 0.5), 70)
    for _ in range(26):
        x, y, s = r.randint(0, w), r.randint(0, H - 150), r.randint(18, 46)
        if motif == "hearts":
            c.heart(x, y, s, mc)
        elif motif == "stars":
            c.star(x, y, s / 2, mc)
        elif motif == "dots":
            c.circle(x, y, s / 3, mc)
    if floor:
        c.rect((0, H - 150, w, H), floor)
        c.rect((0, H - 150, w, H - 140), darker(floor, 0.15))
    if caption:
        c.text((w / 2, 26), caption, 20, fill=(255, 255, 255, 150))
    return img


def splash():
    img = radial(W, H, (255, 200, 225), (236, 90, 150))
    c = Canvas(W, H, ss=1)
    c.img = img
    from PIL import ImageDraw
    c.d = ImageDraw.Draw(img, "RGBA")
    c.heart(512, 330, 360, (230, 30, 80), outline=WHITE, width=8)
    c.text((512, 600), "Lovrelle", 96, fill=WHITE, stroke=(170, 20, 80), stroke_width=5)
    c.text((512, 680), "a Valentine's Day game", 32, fill=WHITE)
    return img


def iris():
    """Black cover with a round hole; at scale 17 the hole holds the screen."""
    w, h, r = 1280, 960, 48
    img = new(w, h, (0, 0, 0, 255))
    hole = Image.new("L", (w, h), 255)
    from PIL import ImageDraw
    ImageDraw.Draw(hole).ellipse((w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r), fill=0)
    hole = hole.filter(ImageFilter.GaussianBlur(2))
    img.putalpha(hole)
    return img


# The widest screen the layout serves (21:9) spans this many layer units.
WIDEST = 1680


def dim_backdrop():
    # drawn at scale 1 under the wide layout's layer scale too: wide enough
    # to dim the whole screen at every shape up to 21:9 (one colour, so a
    # narrower screen shows the same)
    return new(WIDEST, H, (40, 10, 50, 150))


def intro_half(which):
    """One half of the curtain that covers the main screen for its first second."""
    img = new(W, H)
    c = Canvas(W, H, ss=1)
    c.img = img
    from PIL import ImageDraw
    c.d = ImageDraw.Draw(img, "RGBA")
    top = which == 1
    y0, y1 = (0, H // 2 + 2) if top else (H // 2 - 2, H)
    half = vgradient(W, y1 - y0, (236, 90, 150) if top else (250, 170, 200),
                     (250, 170, 200) if top else (236, 90, 150))
    img.alpha_composite(half, (0, y0))
    for i in range(8):
        x = 64 + i * 128
        c.heart(x, (y0 + y1) / 2, 70, (255, 255, 255, 110))
    c.text((W / 2, H / 2 - 60 if top else H / 2 + 60), "Lovrelle" if top else "Happy Valentine's Day!",
           64 if top else 44, fill=WHITE, stroke=(170, 20, 80), stroke_width=4)
    return img


def front_garden():
    """Garden foreground: grass and flowers at the bottom, open sky above."""
    c = Canvas(W, H, ss=1)
    c.rect((0, 560, W, H), (88, 176, 70))
    c.ellipse((-200, 470, 500, 700), (110, 196, 84))
    c.ellipse((450, 480, 1250, 700), (100, 186, 78))
    r = rng("garden")
    for _ in range(40):
        x, y = r.randint(0, W), r.randint(590, 760)
        col = r.choice([PINK, RED, WHITE, GOLD, LILAC])
        for k in range(5):
            a = k * 2 * math.pi / 5
            c.circle(x + 7 * math.cos(a), y + 7 * math.sin(a), 6, col)
        c.circle(x, y, 4, GOLD)
    return c.done()


def sky():
    img = vgradient(W, H, (90, 170, 240), (200, 230, 255))
    return img


def photo_frame_bg(colour, hole_w, hole_h, w, h, caption=None):
    c = Canvas(w, h)
    c.rect((0, 0, w - 1, h - 1), colour, outline=darker(colour), width=8, radius=30)
    c.rect(((w - hole_w) / 2, (h - hole_h) / 2, (w + hole_w) / 2, (h + hole_h) / 2), (0, 0, 0, 0))
    img = c.done()
    # punch the hole for real (rect with transparent fill only paints over)
    from PIL import ImageDraw
    ImageDraw.Draw(img).rectangle(((w - hole_w) // 2, (h - hole_h) // 2,
                                   (w + hole_w) // 2, (h + hole_h) // 2), fill=(0, 0, 0, 0))
    c2 = Canvas(w, h, ss=1)
    c2.img = img
    c2.d = ImageDraw.Draw(img, "RGBA")
    for i in range(10):
        t = i / 10
        c2.heart(20 + t * (w - 40), 22, 26, lighter(colour, 0.6))
        c2.heart(20 + t * (w - 40), h - 22, 26, lighter(colour, 0.6))
    if caption:
        c2.text((w / 2, h - 22), caption, 22, fill=WHITE, stroke=darker(colour), stroke_width=2)
    return img


# --------------------------------------------------------------------------
# Buttons and symbols


def _symbol(c, kind, cx, cy, r, col):
    s = r
    if kind == "next":
        c.poly([(cx - s * 0.35, cy - s * 0.5), (cx + s * 0.5, cy), (cx - s * 0.35, cy + s * 0.5)], col)
    elif kind == "prev":
        c.poly([(cx + s * 0.35, cy - s * 0.5), (cx - s * 0.5, cy), (cx + s * 0.35, cy + s * 0.5)], col)
    elif kind == "play":
        c.poly([(cx - s * 0.3, cy - s * 0.55), (cx + s * 0.6, cy), (cx - s * 0.3, cy + s * 0.55)], col)
    elif kind == "home":
        c.poly([(cx - s * 0.6, cy), (cx, cy - s * 0.6), (cx + s * 0.6, cy)], col)
        c.rect((cx - s * 0.42, cy - 2, cx + s * 0.42, cy + s * 0.5), col)
        c.rect((cx - s * 0.12, cy + s * 0.12, cx + s * 0.12, cy + s * 0.5), (0, 0, 0, 90))
    elif kind == "level":
        g = s * 0.26
        for dx in (-1, 1):
            for dy in (-1, 1):
                c.rect((cx + dx * g * 1.15 - g, cy + dy * g * 1.15 - g, cx + dx * g * 1.15 + g,
                        cy + dy * g * 1.15 + g), col, radius=g * 0.3)
    elif kind == "done":
        c.line([(cx - s * 0.45, cy), (cx - s * 0.1, cy + s * 0.38), (cx + s * 0.5, cy - s * 0.4)], col, s * 0.2)
    elif kind == "close":
        c.line([(cx - s * 0.4, cy - s * 0.4), (cx + s * 0.4, cy + s * 0.4)], col, s * 0.2)
        c.line([(cx + s * 0.4, cy - s * 0.4), (cx - s * 0.4, cy + s * 0.4)], col, s * 0.2)
    elif kind == "globe":
        c.circle(cx, cy, s * 0.55, None, outline=col, width=s * 0.1)
        c.ellipse((cx - s * 0.22, cy - s * 0.55, cx + s * 0.22, cy + s * 0.55), None, outline=col, width=s * 0.08)
        c.line([(cx - s * 0.55, cy), (cx + s * 0.55, cy)], col, s * 0.08)
        c.line([(cx - s * 0.45, cy - s * 0.28), (cx + s * 0.45, cy - s * 0.28)], col, s * 0.06)
        c.line([(cx - s * 0.45, cy + s * 0.28), (cx + s * 0.45, cy + s * 0.28)], col, s * 0.06)
    elif kind in ("sound_on", "sound_off"):
        c.poly([(cx - s * 0.55, cy - s * 0.18), (cx - s * 0.3, cy - s * 0.18), (cx, cy - s * 0.45),
                (cx, cy + s * 0.45), (cx - s * 0.3, cy + s * 0.18), (cx - s * 0.55, cy + s * 0.18)], col)
        if kind == "sound_on":
            c.arc((cx - s * 0.2, cy - s * 0.3, cx + s * 0.3, cy + s * 0.3), -55, 55, col, s * 0.09)
            c.arc((cx - s * 0.3, cy - s * 0.52, cx + s * 0.55, cy + s * 0.52), -55, 55, col, s * 0.09)
        else:
            c.line([(cx + s * 0.12, cy - s * 0.25), (cx + s * 0.55, cy + s * 0.25)], (230, 40, 40), s * 0.12)
            c.line([(cx + s * 0.55, cy - s * 0.25), (cx + s * 0.12, cy + s * 0.25)], (230, 40, 40), s * 0.12)
    elif kind in ("mic_on", "mic_off"):
        c.rect((cx - s * 0.17, cy - s * 0.55, cx + s * 0.17, cy + s * 0.1), col, radius=s * 0.17)
        c.arc((cx - s * 0.32, cy - s * 0.3, cx + s * 0.32, cy + s * 0.3), 0, 180, col, s * 0.08)
        c.line([(cx, cy + s * 0.3), (cx, cy + s * 0.5)], col, s * 0.08)
        c.line([(cx - s * 0.2, cy + s * 0.5), (cx + s * 0.2, cy + s * 0.5)], col, s * 0.08)
        if kind == "mic_off":
            c.line([(cx - s * 0.5, cy - s * 0.5), (cx + s * 0.5, cy + s * 0.5)], (230, 40, 40), s * 0.12)
    elif kind == "share":
        pts = [(cx + s * 0.35, cy - s * 0.35), (cx - s * 0.35, cy), (cx + s * 0.35, cy + s * 0.35)]
        c.line(pts, col, s * 0.09)
        for x, y in pts:
            c.circle(x, y, s * 0.16, col)
    elif kind == "camera":
        c.rect((cx - s * 0.55, cy - s * 0.3, cx + s * 0.55, cy + s * 0.42), col, radius=s * 0.1)
        c.rect((cx - s * 0.2, cy - s * 0.45, cx + s * 0.2, cy - s * 0.25), col)
        c.circle(cx, cy + s * 0.06, s * 0.24, (0, 0, 0, 0))
        c.circle(cx, cy + s * 0.06, s * 0.24, darker(col, 0.6))
        c.circle(cx, cy + s * 0.06, s * 0.14, lighter(col, 0.2))
    elif kind == "heart":
        c.heart(cx, cy, s * 1.1, col)


def round_button(size, colour, symbol, caption=None):
    c = Canvas(size, size)
    r = size / 2 - 4
    c.circle(size / 2 + 2, size / 2 + 4, r, (0, 0, 0, 70))
    c.circle(size / 2, size / 2, r, darker(colour, 0.25))
    c.circle(size / 2, size / 2 - 3, r - 5, colour)
    c.ellipse((size * 0.28, size * 0.1, size * 0.72, size * 0.26), (255, 255, 255, 70))
    _symbol(c, symbol, size / 2, size / 2 - 2 - (6 if caption else 0), r * 0.95, WHITE)
    if caption:
        c.text((size / 2, size * 0.8), caption, max(12, size // 8), fill=WHITE, stroke=darker(colour), stroke_width=2)
    return c.done()


def arrow_button(size, colour, direction):
    c = Canvas(size, size)
    s = size / 2
    pts = [(size * 0.15, size * 0.3), (size * 0.55, size * 0.3), (size * 0.55, size * 0.1),
           (size * 0.92, size * 0.5), (size * 0.55, size * 0.9), (size * 0.55, size * 0.7), (size * 0.15, size * 0.7)]
    if direction < 0:
        pts = [(size - x, y) for x, y in pts]
    c.poly([(x + 3, y + 4) for x, y in pts], (0, 0, 0, 70))
    c.poly(pts, colour, outline=darker(colour), width=4)
    return c.done()


def play_button():
    img = round_button(180, (236, 64, 122), "play")
    c = Canvas(180, 180, ss=1)
    c.img = img
    from PIL import ImageDraw
    c.d = ImageDraw.Draw(img, "RGBA")
    return img


def language_button(index):
    # index -> (native name, colours of a flag-like band)
    table = {
        0: ("中文", [(222, 41, 16), (255, 222, 0)]),
        1: ("Français", [(0, 85, 164), (255, 255, 255), (239, 65, 53)]),
        2: ("Deutsch", [(0, 0, 0), (221, 0, 0), (255, 206, 0)]),
        3: ("Español", [(198, 11, 30), (255, 196, 0), (198, 11, 30)]),
        4: ("Русский", [(255, 255, 255), (0, 57, 166), (213, 43, 30)]),
        5: ("한국어", [(255, 255, 255), (205, 46, 58), (0, 71, 160)]),
        6: ("日本語", [(255, 255, 255), (188, 0, 45), (255, 255, 255)]),
        7: ("Nederlands", [(174, 28, 40), (255, 255, 255), (33, 70, 139)]),
        8: ("العربية", [(0, 122, 61), (255, 255, 255), (0, 0, 0)]),
        9: ("हिन्दी", [(255, 153, 51), (255, 255, 255), (19, 136, 8)]),
        10: ("English", [(1, 33, 105), (255, 255, 255), (200, 16, 46)]),
    }
    name, cols = table[index]
    size = 240
    c = Canvas(size, size)
    c.rect((6, 10, size - 2, size - 2), (0, 0, 0, 70), radius=40)
    c.rect((2, 2, size - 8, size - 10), WHITE, radius=40)
    band_h = (size - 90) / len(cols)
    for i, col in enumerate(cols):
        c.rect((14, 14 + i * band_h, size - 20, 14 + (i + 1) * band_h), col,
               radius=26 if i in (0, len(cols) - 1) else 0)
    c.rect((14, 14, size - 20, size - 76), None, outline=(90, 60, 110), width=3, radius=26)
    c.fit_text((size / 2 - 3, size - 44), name, size - 40, 40, fill=INK)
    return c.done()


# --------------------------------------------------------------------------
# Panels, boards, bubbles


def panel(w, h, colour, caption=None, caption_size=40, border=None, radius=30):
    c = Canvas(w, h)
    c.rect((6, 8, w - 1, h - 1), (0, 0, 0, 60), radius=radius)
    c.rect((0, 0, w - 7, h - 9), border or darker(colour, 0.25), radius=radius)
    c.rect((8, 8, w - 15, h - 17), colour, radius=max(4, radius - 6))
    if caption:
        c.fit_text(((w - 7) / 2, (h - 9) / 2), caption, w - 50, caption_size, fill=WHITE,
                   stroke=darker(colour, 0.4), stroke_width=3)
    return c.done()


def wood_board(w, h, caption=None, colour=WOOD, rope=False, number=None, icon=None):
    c = Canvas(w, h)
    top = 0
    if rope:
        top = 110
        c.line([(w * 0.3, top + 20), (w / 2, 8), (w * 0.7, top + 20)], (150, 110, 60), 8)
        c.circle(w / 2, 10, 10, (120, 80, 40))
    c.rect((4, top + 6, w - 1, h - 1), (0, 0, 0, 70), radius=24)
    c.rect((0, top, w - 5, h - 6), darker(colour, 0.2), radius=24)
    c.rect((8, top + 8, w - 13, h - 14), colour, radius=18)
    for i in range(1, 4):
        y = top + i * (h - top) / 4
        c.line([(20, y), (w - 25, y)], darker(colour, 0.12), 3)
    for x, y in ((22, top + 22), (w - 27, top + 22), (22, h - 28), (w - 27, h - 28)):
        c.circle(x, y, 6, darker(colour, 0.4))
    if number is not None:
        c.circle(w / 2, top + 80, 55, PINK, outline=WHITE, width=5)
        c.text((w / 2, top + 80), str(number), 64, fill=WHITE)
    if icon == "dress":
        _dress_shape(c, w / 2, top + 150, 120, 150, (236, 64, 150))
    elif icon == "heart":
        c.heart(w / 2, top + 215, 120, RED, outline=WHITE, width=4)
    if caption:
        c.fit_text((w / 2, h - 50), caption, w - 60, 44, fill=WHITE, stroke=darker(colour, 0.5), stroke_width=3)
    return c.done()


def speech_bubble():
    """Thought bubble; its tail points to the lower-right corner (the anchor).

    The label's boxes (at most 215 by 185, centred 25 left of the middle and
    a little below it) fit inside the white of the ellipse, corners too. It
    is wide and low: opened with its corner at y = 500 (the photo scene) it
    still ends under the top of the screen.
    """
    w, h = 460, 266
    c = Canvas(w, h)
    cx, cy, a, b = 205, 131, 200, 123  # the body's outer ellipse (y down)
    body = (cx - a, cy - b, cx + a, cy + b)
    c.ellipse((body[0] + 4, body[1] + 6, body[2] + 4, body[3] + 6), (0, 0, 0, 50))
    c.poly([(346, 206), (w - 4, h - 4), (292, 238)], (150, 100, 200))
    c.ellipse(body, (150, 100, 200))
    c.poly([(338, 210), (w - 20, h - 12), (298, 230)], WHITE)
    c.ellipse((body[0] + 6, body[1] + 6, body[2] - 6, body[3] - 6), WHITE)
    c.heart(66, 56, 26, (255, 160, 200))
    return c.done()


def wide_bubble(w, h):
    c = Canvas(w, h)
    c.rect((4, 6, w - 1, h - 1), (0, 0, 0, 50), radius=h // 2)
    c.rect((0, 0, w - 5, h - 7), (150, 100, 200), radius=h // 2)
    c.rect((6, 6, w - 11, h - 13), WHITE, radius=h // 2 - 6)
    c.heart(38, h / 2, 30, PINK)
    c.heart(w - 43, h / 2, 30, PINK)
    return c.done()


def heart_icon(size, colour, outline=WHITE):
    c = Canvas(size, size)
    c.heart(size / 2 + 2, size / 2 + 3, size * 0.9, (0, 0, 0, 60))
    c.heart(size / 2, size / 2, size * 0.9, colour, outline=outline, width=max(2, size // 30))
    c.ellipse((size * 0.25, size * 0.22, size * 0.42, size * 0.36), (255, 255, 255, 110))
    return c.done()


def mark(kind):
    s = 90
    c = Canvas(s, s)
    if kind == "right":
        c.circle(s / 2, s / 2, 42, (40, 170, 70), outline=WHITE, width=5)
        c.line([(22, 46), (38, 64), (68, 28)], WHITE, 11)
    else:
        c.circle(s / 2, s / 2, 42, (220, 40, 50), outline=WHITE, width=5)
        c.line([(27, 27), (63, 63)], WHITE, 11)
        c.line([(63, 27), (27, 63)], WHITE, 11)
    return c.done()


def hand_pointer():
    """A pointing hand whose fingertip is up-left of the image centre."""
    w, h = 150, 150
    c = Canvas(w, h)
    skin, line = (255, 226, 200), (120, 80, 60)
    # index finger towards (25, 20)
    c.line([(30, 25), (78, 78)], line, 30)
    c.line([(30, 25), (78, 78)], skin, 22)
    c.ellipse((62, 62, 138, 142), line)
    c.ellipse((66, 66, 134, 138), skin)
    for k in range(3):
        c.ellipse((92 + k * 12, 56 + k * 4, 116 + k * 12, 84 + k * 4), line)
        c.ellipse((95 + k * 12, 59 + k * 4, 113 + k * 12, 81 + k * 4), skin)
    c.circle(30, 25, 11, line)
    c.circle(30, 25, 8, skin)
    return c.done()


def ring(size, colour, width):
    c = Canvas(size, size)
    c.circle(size / 2, size / 2, size / 2 - width, None, outline=colour, width=width)
    return c.done()


def arrow_indication():
    c = Canvas(100, 60)
    c.poly([(0, 20), (60, 20), (60, 0), (100, 30), (60, 60), (60, 40), (0, 40)], GOLD, outline=darker(GOLD), width=3)
    return c.done()


def glow(size, colour):
    img = radial(size, size, rgba(colour, 230), rgba(colour, 0))
    return img


def soft_dot(size):
    """Round brush: opaque centre fading to transparent."""
    img = radial(size, size, (255, 255, 255, 255), (255, 255, 255, 0))
    a = img.getchannel("A").point(lambda v: min(255, v * 2))
    img.putalpha(a)
    return img


def cloud():
    w, h = 220, 110
    c = Canvas(w, h)
    for x, y, r in ((60, 70, 38), (105, 50, 48), (155, 66, 40), (110, 78, 36), (185, 80, 25), (35, 84, 22)):
        c.circle(x, y, r, (255, 255, 255, 235))
    return c.done()


def sun():
    s = 170
    c = Canvas(s, s)
    for i in range(12):
        a = i * math.pi / 6
        c.line([(s / 2 + 50 * math.cos(a), s / 2 + 50 * math.sin(a)),
                (s / 2 + 80 * math.cos(a), s / 2 + 80 * math.sin(a))], (255, 200, 40), 10)
    c.circle(s / 2, s / 2, 48, (255, 214, 60), outline=(245, 170, 30), width=5)
    c.arc((s / 2 - 22, s / 2 - 10, s / 2 + 22, s / 2 + 24), 20, 160, (200, 110, 20), 5)
    c.circle(s / 2 - 16, s / 2 - 10, 5, (200, 110, 20))
    c.circle(s / 2 + 16, s / 2 - 10, 5, (200, 110, 20))
    return c.done()


def tree():
    """Blossom canopy hanging into the top-right corner (anchored at its right edge)."""
    w, h = 440, 560
    c = Canvas(w, h)
    c.poly([(w - 60, 0), (w, 0), (w, h), (w - 40, h), (w - 70, 320)], (130, 84, 50))
    r = rng("tree")
    for _ in range(26):
        x, y, rr = r.randint(80, w - 40), r.randint(150, h - 70), r.randint(55, 90)
        c.circle(x, y, rr, mix((70, 160, 70), (110, 200, 90), r.random()))
    for _ in range(40):
        x, y = r.randint(60, w - 30), r.randint(120, h - 40)
        c.circle(x, y, 9, r.choice([PINK, (255, 190, 220), WHITE]))
    return c.done()


def title_plaque(caption, sub=None):
    w, h = 560, 170
    c = Canvas(w, h)
    c.rect((6, 8, w - 1, h - 1), (0, 0, 0, 60), radius=60)
    c.rect((0, 0, w - 7, h - 9), (200, 40, 110), radius=60)
    c.rect((8, 8, w - 15, h - 17), (250, 130, 180), radius=54)
    c.heart(52, h / 2 - 4, 50, RED, outline=WHITE, width=3)
    c.heart(w - 60, h / 2 - 4, 50, RED, outline=WHITE, width=3)
    if caption:
        c.fit_text((w / 2 - 3, h / 2 - (18 if sub else 4)), caption, w - 170, 70, fill=WHITE,
                   stroke=(170, 20, 80), stroke_width=4)
    if sub:
        c.fit_text((w / 2 - 3, h / 2 + 42), sub, w - 180, 26, fill=(120, 20, 70))
    return c.done()


def text_sprite(w, h, s, size, colour, stroke):
    c = Canvas(w, h)
    c.fit_text((w / 2, h / 2), s, w - 10, size, fill=colour, stroke=stroke, stroke_width=max(2, size // 16))
    return c.done()


def ribbon(w, h, caption):
    c = Canvas(w, h)
    c.poly([(0, 10), (40, 10), (40, h - 4), (0, h - 4), (18, (h + 6) / 2)], (190, 30, 80))
    c.poly([(w, 10), (w - 40, 10), (w - 40, h - 4), (w, h - 4), (w - 18, (h + 6) / 2)], (190, 30, 80))
    c.rect((30, 0, w - 30, h - 14), RED, radius=6)
    c.fit_text((w / 2, (h - 14) / 2), caption, w - 90, 30, fill=WHITE)
    return c.done()


def hearts_deco(w, h):
    c = Canvas(w, h)
    for i, (x, y, s) in enumerate(((20, 60, 34), (50, 30, 24), (w - 22, 60, 34), (w - 50, 30, 24),
                                   (w / 2, 18, 26))):
        c.heart(x, y, s, (255, 80, 130) if i % 2 == 0 else (255, 180, 210))
    return c.done()


def language_title(caption, lang):
    return title_plaque(caption, lang)


# --------------------------------------------------------------------------
# Objects


def _dress_shape(c, cx, top, w, h, colour, style=0):
    """Dress silhouette: bodice from `top`, skirt flaring to top + h."""
    bw = w * 0.36
    c.poly([(cx - bw / 2, top), (cx + bw / 2, top), (cx + bw * 0.42, top + h * 0.35),
            (cx + w / 2, top + h), (cx - w / 2, top + h), (cx - bw * 0.42, top + h * 0.35)], colour)
    c.rect((cx - bw * 0.5, top + h * 0.3, cx + bw * 0.5, top + h * 0.38), darker(colour, 0.25))
    c.line([(cx - bw / 2, top), (cx - bw * 0.25, top - h * 0.1)], colour, max(3, w * 0.05))
    c.line([(cx + bw / 2, top), (cx + bw * 0.25, top - h * 0.1)], colour, max(3, w * 0.05))
    if style == 1:
        for k in range(4):
            y = top + h * (0.5 + k * 0.12)
            c.line([(cx - w * (0.22 + k * 0.06), y), (cx + w * (0.22 + k * 0.06), y)], lighter(colour, 0.5), 3)
    elif style == 2:
        for k in range(6):
            c.circle(cx - w * 0.3 + k * w * 0.12, top + h * 0.75, w * 0.035, WHITE)
    elif style == 3:
        c.heart(cx, top + h * 0.65, w * 0.3, lighter(colour, 0.6))
    elif style == 4:
        c.poly([(cx - w / 2, top + h), (cx + w / 2, top + h), (cx, top + h * 0.55)], lighter(colour, 0.3))


DRESS_COLOURS = [(236, 64, 122), (171, 71, 188), (66, 165, 245), (255, 167, 38), (102, 187, 106),
                 (239, 83, 80)]


def stand_dress(i, highlighted):
    w, h = 150, 300
    c = Canvas(w, h)
    col = DRESS_COLOURS[(i - 1) % len(DRESS_COLOURS)]
    if highlighted:
        c.ellipse((0, 30, w, h), (255, 240, 120, 150))
    c.arc((w / 2 - 14, 2, w / 2 + 14, 30), 180, 360, (90, 90, 100), 5)
    c.line([(w / 2, 16), (w / 2, 34)], (90, 90, 100), 4)
    c.line([(w / 2 - 50, 50), (w / 2, 34), (w / 2 + 50, 50)], (90, 90, 100), 5)
    _dress_shape(c, w / 2, 52, 130 if not highlighted else 138, 238, col, style=(i - 1) % 5)
    if highlighted:
        c.star(w / 2 + 45, 80, 16, (255, 230, 60))
    c.text((w / 2, h - 24), str(i), 22, fill=WHITE, stroke=darker(col), stroke_width=2)
    return c.done()


def dress_stand():
    w, h = 600, 460
    c = Canvas(w, h)
    c.rect((20, 10, w - 20, 26), (170, 170, 185), radius=8)
    c.rect((40, 20, 56, h - 40), (150, 150, 165))
    c.rect((w - 56, 20, w - 40, h - 40), (150, 150, 165))
    c.rect((10, h - 44, 90, h - 24), (130, 130, 150), radius=8)
    c.rect((w - 90, h - 44, w - 10, h - 24), (130, 130, 150), radius=8)
    return c.done()


def floor_shadow(w, h, alpha=80):
    c = Canvas(w, h)
    c.ellipse((0, 0, w, h), (60, 20, 50, alpha))
    img = c.done().filter(ImageFilter.GaussianBlur(4))
    return img


def girl_floor_shadow():
    """The girl's shadow on the floor of the inbox and judging rooms.

    The picture is placed at x 291 while she stands at x 572: it is drawn
    wide and transparent but for the ellipse under her feet.
    """
    w, h, under, spread = 900, 80, 572 - 291, 320
    img = new(w, h)
    cx = w / 2 + under
    img.alpha_composite(floor_shadow(spread, h), (int(cx - spread / 2), 0))
    return img


def size_button(highlighted):
    s = 130
    col = (255, 200, 80) if highlighted else (255, 255, 255)
    c = Canvas(s, s)
    c.circle(s / 2 + 3, s / 2 + 4, 60, (0, 0, 0, 60))
    c.circle(s / 2, s / 2, 60, (90, 120, 220))
    c.circle(s / 2, s / 2, 52, col)
    if highlighted:
        c.circle(s / 2, s / 2, 58, None, outline=(255, 120, 40), width=6)
    return c.done()


def bag(i, highlighted):
    w, h = 140, 180
    cols = [(216, 27, 96), (126, 87, 194), (255, 143, 0), (0, 150, 136)]
    col = cols[(i - 1) % 4]
    c = Canvas(w, h)
    if highlighted:
        c.ellipse((0, 10, w, h), (255, 240, 120, 150))
    c.arc((w / 2 - 38, 14, w / 2 + 38, 100), 180, 360, darker(col), 9)
    shape = [(14, 70), (w - 14, 70), (w - 4, h - 14), (4, h - 14)]
    if i == 2:
        c.ellipse((8, 62, w - 8, h - 8), col)
    elif i == 3:
        c.rect((10, 64, w - 10, h - 12), col, radius=26)
    else:
        c.poly(shape, col)
    c.rect((w / 2 - 14, 84, w / 2 + 14, 100), GOLD, radius=4)
    if i == 4:
        c.heart(w / 2, 130, 40, lighter(col, 0.6))
    else:
        c.line([(24, 112), (w - 24, 112)], lighter(col, 0.4), 4)
    if highlighted:
        c.star(w - 22, 60, 14, (255, 230, 60))
    return c.done()


def object_shadow(w, h, ew, eh, dy):
    """A shadow picture the size of its object, with an ellipse under its base."""
    c = Canvas(w, h)
    c.ellipse((w / 2 - ew / 2 + 6, h - eh - dy, w / 2 + ew / 2 + 6, h - dy), (40, 20, 30, 90))
    return c.done().filter(ImageFilter.GaussianBlur(3))


CHOC_FLAVOURS = [
    ("Milk", (140, 80, 40), (110, 60, 30)),
    ("White", (250, 240, 220), (220, 200, 170)),
    ("Strawberry", (240, 100, 130), (200, 40, 70)),
    ("Rum", (90, 45, 25), (60, 30, 15)),
    ("Almond", (200, 150, 90), (160, 110, 60)),
]


def chocolate(i):
    w, h = 160, 110
    name, col, dark = CHOC_FLAVOURS[(i - 1) % 5]
    c = Canvas(w, h)
    c.ellipse((10, h - 24, w - 10, h - 4), (0, 0, 0, 50))
    if i == 1:
        c.rect((20, 14, w - 20, h - 14), col, radius=8)
        for x in range(3):
            for y in range(2):
                c.rect((28 + x * 38, 22 + y * 38, 28 + x * 38 + 32, 22 + y * 38 + 32), dark, radius=4)
    elif i == 2:
        c.heart(w / 2, h / 2 - 2, 100, col, outline=dark, width=4)
    elif i == 3:
        c.circle(w / 2, h / 2, 42, (110, 60, 30))
        c.heart(w / 2, h / 2 - 10, 60, col)
        c.poly([(w / 2 - 10, 8), (w / 2 + 10, 8), (w / 2, 24)], (60, 160, 60))
    elif i == 4:
        c.circle(w / 2 - 30, h / 2 + 6, 30, col)
        c.circle(w / 2 + 30, h / 2 + 6, 30, col)
        c.circle(w / 2, h / 2 - 14, 30, lighter(col, 0.15))
    else:
        c.ellipse((24, 20, w - 24, h - 14), col, outline=dark, width=3)
        for k in range(4):
            c.ellipse((44 + k * 20, 36 + (k % 2) * 16, 60 + k * 20, 50 + (k % 2) * 16), (240, 220, 180))
    return c.done()


def choc_board(highlighted):
    w, h = 320, 64  # "White Chocolate" in the fallback font, with room
    col = (255, 205, 90) if highlighted else (205, 150, 95)
    c = Canvas(w, h)
    c.rect((3, 5, w - 1, h - 1), (0, 0, 0, 60), radius=14)
    c.rect((0, 0, w - 4, h - 6), darker(col, 0.3), radius=14)
    c.rect((5, 5, w - 9, h - 11), col, radius=10)
    if highlighted:
        c.star(16, 14, 10, WHITE)
        c.star(w - 22, 14, 10, WHITE)
    return c.done()


def shelf():
    w, h = 940, 56
    c = Canvas(w, h)
    c.rect((0, 0, w, 30), (150, 92, 48), radius=6)
    c.rect((0, 26, w, 40), (110, 66, 34))
    c.rect((30, 40, 60, h), (110, 66, 34))
    c.rect((w - 60, 40, w - 30, h), (110, 66, 34))
    return c.done()


BOX_COLOURS = [(216, 27, 96), (255, 193, 7), (142, 36, 170)]


def choc_box(i, highlighted):
    w, h = 220, 200
    col = BOX_COLOURS[(i - 1) % 3]
    c = Canvas(w, h)
    if highlighted:
        c.ellipse((0, 0, w, h), (255, 240, 120, 140))
    if i == 1:
        c.heart(w / 2, h / 2 + 6, 190, col, outline=darker(col), width=5)
        c.line([(w / 2, 30), (w / 2, h - 20)], GOLD, 10)
    elif i == 2:
        c.rect((20, 50, w - 20, h - 14), col, outline=darker(col), width=5, radius=10)
        c.rect((w / 2 - 8, 50, w / 2 + 8, h - 14), RED)
        c.rect((20, 110, w - 20, 126), RED)
    else:
        c.ellipse((16, 60, w - 16, h - 10), col, outline=darker(col), width=5)
        c.ellipse((16, 40, w - 16, 120), lighter(col, 0.25), outline=darker(col), width=5)
    c.circle(w / 2 - 16, 40, 16, RED)
    c.circle(w / 2 + 16, 40, 16, RED)
    c.circle(w / 2, 44, 9, darker(RED))
    if highlighted:
        c.star(w - 26, 26, 16, (255, 230, 60))
    return c.done()


CARD_COLOURS = [(255, 138, 128), (206, 147, 216), (129, 212, 250)]


def valentine_card(i, highlighted):
    w, h = 200, 260
    col = CARD_COLOURS[(i - 1) % 3]
    c = Canvas(w, h)
    if highlighted:
        c.rect((0, 0, w, h), (255, 240, 120, 150), radius=20)
    c.rect((12, 12, w - 12, h - 12), WHITE, outline=darker(col), width=5, radius=14)
    c.rect((22, 22, w - 22, h - 22), col, radius=10)
    if i == 1:
        c.heart(w / 2, h / 2 - 14, 120, RED, outline=WHITE, width=4)
    elif i == 2:
        for k in range(3):
            c.heart(60 + k * 40, 100 + (k % 2) * 40, 60, (220, 50, 120), outline=WHITE, width=3)
    else:
        c.circle(w / 2, h / 2 - 20, 50, (255, 240, 250))
        c.heart(w / 2, h / 2 - 20, 70, RED)
    c.fit_text((w / 2, h - 48), "Be mine", w - 60, 28, fill=WHITE, stroke=darker(col, 0.5), stroke_width=2)
    if highlighted:
        c.star(w - 24, 24, 16, (255, 230, 60))
    return c.done()


# Jack's sheet, its portraits and its frames are one size: the frame lies
# over the sheet's edge, so the framed portrait is no wider than the sheet
# (it stands at the screen's left edge in the judging, at 0.3 of its size).
SHEET_W, SHEET_H = 520, 480
# The frame's border, and how far inside the sheet's edge a portrait starts
# (a little under the border, so no gap shows between them).
FRAME_BORDER, PORTRAIT_MARGIN = 34, 28


def face_sketch(i):
    """Portrait: the girl's face drawn in one of five styles, on a paper
    that leaves the sheet's edge clear for the frame."""
    w, h, m = SHEET_W, SHEET_H, PORTRAIT_MARGIN
    inks = [(60, 60, 60), (120, 60, 140), (40, 80, 160), (160, 60, 60), (60, 120, 80)]
    papers = [(255, 255, 255), (255, 246, 230), (240, 248, 255), (255, 240, 245), (245, 255, 240)]
    ink, paperc = inks[(i - 1) % 5], papers[(i - 1) % 5]
    c = Canvas(w, h)
    c.rect((m, m, w - 1 - m, h - 1 - m), paperc)
    cx, cy = w / 2, h / 2 - 6
    hair = lighter(ink, 0.55)
    c.ellipse((cx - 150, cy - 176, cx + 150, cy + 184), hair)
    c.ellipse((cx - 112, cy - 138, cx + 112, cy + 128), lighter(ink, 0.92), outline=ink, width=5)
    c.arc((cx - 122, cy - 158, cx + 122, cy - 20), 180, 360, ink, 28)
    for dx in (-45, 45):
        c.ellipse((cx + dx - 21, cy - 30, cx + dx + 21, cy + 2), WHITE, outline=ink, width=4)
        c.circle(cx + dx, cy - 13, 9, ink)
        c.arc((cx + dx - 24, cy - 58, cx + dx + 24, cy - 30), 200, 340, ink, 5)
    c.line([(cx, cy + 8), (cx - 8, cy + 36), (cx + 4, cy + 40)], ink, 4)
    c.arc((cx - 38, cy + 36, cx + 38, cy + 82), 20, 160, ink, 6)
    if i == 2:
        c.heart(cx + 112, cy - 150, 38, (230, 80, 120))
    elif i == 3:
        c.circle(cx - 66, cy + 36, 15, (255, 170, 190))
        c.circle(cx + 66, cy + 36, 15, (255, 170, 190))
    elif i == 4:
        c.star(cx + 118, cy - 112, 20, GOLD)
    elif i == 5:
        for k in range(5):
            c.circle(cx - 96 + k * 48, cy + 140, 8, (240, 120, 160))
    c.text((w - m - 30, h - m - 26), str(i), 26, fill=ink)
    return c.done()


def blank_paper():
    w, h = SHEET_W, SHEET_H
    c = Canvas(w, h, ss=1)
    c.rect((0, 0, w - 1, h - 1), (252, 250, 244), outline=(200, 190, 170), width=3)
    for y in range(40, h, 40):
        c.line([(20, y), (w - 20, y)], (220, 230, 245), 2)
    c.text((w / 2, h / 2), "draw here", 34, fill=(200, 200, 215))
    return c.done()


FRAME_COLOURS = [(200, 150, 60), (230, 90, 140), (90, 150, 220)]


def picture_frame(i):
    w, h, bw = SHEET_W, SHEET_H, FRAME_BORDER
    col = FRAME_COLOURS[(i - 1) % 3]
    c = Canvas(w, h)
    c.rect((0, 0, w - 1, h - 1), col, outline=darker(col), width=6, radius=10 if i != 2 else 34)
    c.rect((bw - 6, bw - 6, w - bw + 6, h - bw + 6), darker(col, 0.3))
    if i == 2:
        for k in range(7):
            c.heart(34 + k * 75, 17, 22, WHITE)
            c.heart(34 + k * 75, h - 17, 22, WHITE)
    elif i == 3:
        for k in range(7):
            c.star(34 + k * 75, 17, 10, WHITE)
            c.star(34 + k * 75, h - 17, 10, WHITE)
    img = c.done()
    from PIL import ImageDraw
    ImageDraw.Draw(img).rectangle((bw, bw, w - bw - 1, h - bw - 1), fill=(0, 0, 0, 0))
    return img


PAPER_COLOURS = [(240, 98, 146), (255, 202, 40), (79, 195, 247)]


def wrapping_paper(i, highlighted):
    w, h = 260, 340
    col = PAPER_COLOURS[(i - 1) % 3]
    c = Canvas(w, h)
    if highlighted:
        c.rect((0, 0, w, h), (255, 240, 120, 150), radius=20)
    c.rect((12, 12, w - 12, h - 12), col, outline=darker(col), width=4, radius=8)
    for y in range(40, h - 20, 60):
        for x in range(40, w - 20, 60):
            if i == 1:
                c.heart(x, y, 30, WHITE)
            elif i == 2:
                c.star(x, y, 14, WHITE)
            else:
                c.circle(x, y, 10, WHITE)
    c.rect((w / 2 - 12, 12, w / 2 + 12, h - 12), RED)
    if highlighted:
        c.star(w - 26, 26, 16, (255, 250, 200))
    return c.done()


def pencil(wiggle=False, shadow_only=False):
    """Big pencil, tip at the top; the second frame is tilted a little."""
    w, h = 90, 460
    c = Canvas(w, h)
    body = (200, 60, 60) if not shadow_only else (0, 0, 0, 80)
    if shadow_only:
        c.poly([(w / 2 + 8, 6), (w / 2 + 30, 80), (w / 2 + 30, h - 10), (w / 2 - 14, h - 10), (w / 2 - 14, 80)], body)
        return c.done().filter(ImageFilter.GaussianBlur(4))
    c.poly([(w / 2, 4), (w / 2 + 22, 80), (w / 2 - 22, 80)], (245, 210, 160))
    c.poly([(w / 2, 4), (w / 2 + 7, 28), (w / 2 - 7, 28)], (50, 50, 50))
    c.rect((w / 2 - 22, 80, w / 2 + 22, h - 60), body)
    c.rect((w / 2 - 8, 80, w / 2 + 2, h - 60), lighter(body, 0.3))
    c.rect((w / 2 - 22, h - 60, w / 2 + 22, h - 40), (190, 190, 200))
    c.rect((w / 2 - 22, h - 40, w / 2 + 22, h - 8), (255, 150, 170), radius=8)
    img = c.done()
    if wiggle:
        img = img.rotate(-6, resample=Image.BICUBIC, center=(w / 2, h / 2))
    return img


def name_tag(name, colour, alt, w):
    """A boy's name on a rounded tag, `w` wide: no wider than his name needs,
    so that on the selection screen all of it lies over him and none over
    the boy beside him."""
    h = 100
    c = Canvas(w, h)
    col = lighter(colour, 0.25) if alt else colour
    c.rect((4, 6, w - 1, h - 1), (0, 0, 0, 60), radius=40)
    c.rect((0, 0, w - 5, h - 7), WHITE, radius=40)
    c.rect((6, 6, w - 11, h - 13), col, radius=34)
    c.fit_text((w / 2 - 2, h / 2 - 2), name, w - 48, 44, fill=WHITE, stroke=darker(colour, 0.5), stroke_width=3)
    for x in (17, w - 23):  # in the rounded corners, clear of the name
        if alt:
            c.star(x, 15, 9, (255, 240, 120))
        else:
            c.heart(x, 16, 16, (255, 200, 220))
    return c.done()


BOY_COLOURS = {1: (66, 133, 244), 2: (67, 160, 71), 3: (251, 140, 0)}
BOY_NAMES = {1: "Willion", 2: "David", 3: "Jack"}
# The name tags' widths (drawn at 0.8: 144, 128 and 120 units across).
TAG_WIDTHS = {1: 180, 2: 160, 3: 150}


def mini_face(c, cx, cy, r, hair, skin=SKIN, girl=False):
    if girl:
        c.ellipse((cx - r * 1.2, cy - r * 1.15, cx + r * 1.2, cy + r * 1.4), hair)
    c.circle(cx, cy, r, skin)
    c.arc((cx - r, cy - r * 1.05, cx + r, cy + r * 0.4), 180, 360, hair, max(3, r * 0.45))
    c.circle(cx - r * 0.35, cy, r * 0.11, (50, 40, 40))
    c.circle(cx + r * 0.35, cy, r * 0.11, (50, 40, 40))
    c.arc((cx - r * 0.4, cy + r * 0.1, cx + r * 0.4, cy + r * 0.6), 20, 160, (200, 60, 80), max(2, r * 0.1))


HAIR = {1: (110, 70, 40), 2: (40, 30, 30), 3: (230, 190, 90)}


def back_part(i):
    """The counter the workshop boy stands behind.

    Low enough (its top 90 px below the picture's) to stay under the lowest
    row of the workshops' boards and items beside it.
    """
    w, h = 330, 250
    col = {1: (240, 140, 180), 2: (170, 110, 70), 3: (110, 150, 220)}[i]
    c = Canvas(w, h)
    top = 90
    c.rect((0, top + 20, w - 1, h - 1), darker(col, 0.25), radius=16)
    c.rect((8, top + 28, w - 9, h - 9), col, radius=12)
    c.rect((0, top, w - 1, top + 34), lighter(col, 0.3), outline=darker(col, 0.3), width=3, radius=10)
    c.heart(w / 2, (top + 34 + h) / 2 + 5, 70, lighter(col, 0.5))
    return c.done()


def selection_card(i):
    w, h = 300, 420
    col = BOY_COLOURS[i]
    c = Canvas(w, h)
    c.rect((6, 8, w - 1, h - 1), (0, 0, 0, 60), radius=24)
    c.rect((0, 0, w - 7, h - 9), WHITE, radius=24)
    c.rect((10, 10, w - 17, h - 19), lighter(col, 0.55), radius=18)
    c.circle(w / 2 - 3, 140, 90, lighter(col, 0.8))
    mini_face(c, w / 2 - 3, 150, 70, HAIR[i])
    c.rect((40, 250, w - 47, 300), col, radius=20)
    c.fit_text((w / 2 - 3, 275), BOY_NAMES[i], w - 110, 34, fill=WHITE)
    return c.done()


def message(i):
    # 112 tall: the second and third message stand 136 apart
    w, h = 400, 112
    col = BOY_COLOURS[i]
    lines = {1: "Willion: Hi! Can we meet?", 2: "David: Be my Valentine?", 3: "Jack: Hello there!"}
    c = Canvas(w, h)
    c.rect((4, 6, w - 1, h - 1), (0, 0, 0, 50), radius=18)
    c.rect((0, 0, w - 5, h - 7), WHITE, outline=col, width=4, radius=18)
    c.circle(62, (h - 7) / 2, 40, lighter(col, 0.6))
    mini_face(c, 62, (h - 7) / 2 + 4, 31, HAIR[i])
    c.fit_text((250, 36), BOY_NAMES[i], 200, 30, fill=col)
    c.fit_text((250, 74), lines[i].split(": ")[1], 270, 24, fill=INK)
    return c.done()


def message_panel():
    w, h = 560, 500
    c = Canvas(w, h)
    c.rect((4, 6, w - 1, h - 1), (0, 0, 0, 50), radius=22)
    c.rect((0, 0, w - 5, h - 7), (230, 220, 250), outline=PURPLE, width=5, radius=22)
    c.rect((0, 0, w - 5, 46), PURPLE, radius=22)
    c.text((w / 2, 24), "Messages", 28, fill=WHITE)
    return c.done()


def envelope():
    w, h = 74, 62
    c = Canvas(w, h)
    c.rect((2, 8, w - 3, h - 3), WHITE, outline=ROSE, width=4, radius=6)
    c.line([(4, 10), (w / 2, 38), (w - 5, 10)], ROSE, 4)
    c.circle(w - 12, 12, 11, RED)
    c.text((w - 12, 12), "3", 14, fill=WHITE)
    return c.done()


def inbox_page():
    """The inbox window; its icon area sits at (688, 580)-(763, 642) in its own space."""
    w, h = 944, 742
    c = Canvas(w, h, ss=1)
    c.rect((0, 0, w - 1, h - 1), (245, 240, 255), outline=PURPLE, width=8)
    c.rect((0, 0, w - 1, 70), PURPLE)
    c.text((140, 36), "Inbox", 40, fill=WHITE)
    c.heart(40, 36, 36, PINK)
    # the icon rectangle, measured from the bottom-left corner
    x0, y0, x1, y1 = 688, h - 642, 763, h - 580
    c.rect((x0 - 6, y0 - 6, x1 + 6, y1 + 6), (255, 230, 240), outline=ROSE, width=3)
    for k in range(5):
        y = 120 + k * 110
        c.rect((30, y, 320, y + 80), WHITE, outline=LILAC, width=3)
        c.circle(70, y + 40, 26, LILAC)
        c.rect((110, y + 20, 290, y + 34), (225, 215, 240))
        c.rect((110, y + 46, 250, y + 58), (225, 215, 240))
    return c.done()


def profile_page():
    """The girl's profile page: tall, scrolled behind the frame's window."""
    w, h = 500, 2124
    c = Canvas(w, h, ss=1)
    c.rect((0, 0, w - 1, h - 1), (255, 255, 255), outline=(200, 180, 230), width=4)
    c.rect((0, 0, w, 190), (140, 100, 210))
    c.circle(110, 200, 80, WHITE)
    c2 = Canvas(200, 200)
    mini_face(c2, 100, 100, 70, (110, 60, 40), girl=True)
    c.paste(c2.done(), (10, 100))
    c.text((330, 230), "Lovrelle", 44, fill=INK)
    c.text((330, 270), "About me", 26, fill=(140, 100, 210))
    facts = [("Sisters", "1"), ("Favourite movie", "Safari"), ("Hometown", "New York, USA"),
             ("Dream job", "Super model"), ("Favourite perfume", "Rasasi"), ("Pet", "Tom the cat"),
             ("Loves", "Chocolate"), ("Colour", "Pink"), ("Hobby", "Drawing"), ("Music", "Pop"),
             ("Food", "Pasta"), ("Flower", "Rose"), ("Season", "Spring"), ("Wish", "A true friend")]
    # The scroll shows the page down to 1901 px from its top (its top at the
    # window's top at the start, its end at the window's bottom at the last
    # step): everything is drawn above that, the rest is plain page.
    y = 330
    for i, (k, v) in enumerate(facts):
        c.rect((24, y, w - 24, y + 88), (248, 242, 255) if i % 2 == 0 else (255, 244, 248),
               outline=(220, 205, 240), width=2)
        c.heart(60, y + 44, 32, PINK)
        c.text((100, y + 28), k, 24, fill=(140, 100, 210), anchor="lm")
        c.text((100, y + 62), v, 28, fill=INK, anchor="lm")
        y += 100
    c.text((w / 2, y + 30), "The end", 34, fill=(140, 100, 210))
    c.heart(w / 2, y + 95, 56, RED)
    return c.done()


def profile_frame():
    """Screen-size frame with a window over the page and the two scroll arrows."""
    img = new(W, H)
    c = Canvas(W, H, ss=1)
    c.img = img
    from PIL import ImageDraw
    c.d = ImageDraw.Draw(img, "RGBA")
    # opaque everywhere but the window: the tall page passes above and below it
    c.rect((0, 0, W, H), (200, 170, 240))
    r = rng("GitlMain_faceBook.png")
    for _ in range(30):
        c.heart(r.randint(0, W), r.randint(0, H), r.randint(18, 40), (255, 255, 255, 90))
    c.rect((150, 20, 930, 750), (120, 80, 190), radius=30)
    c.rect((160, 30, 920, 740), (170, 130, 230), radius=24)
    # window: x 324..824, y (top-down) 64..704
    ImageDraw.Draw(img).rectangle((324, H - 704, 823, H - 65), fill=(0, 0, 0, 0))
    c.rect((318, H - 710, 830, H - 58), None, outline=(90, 50, 150), width=6)
    # arrow areas, centred on (853, 434) and (856, 126) bottom-up
    for (cx, cy, up) in ((853.5, 434.5, True), (856.5, 126.5, False)):
        y = H - cy
        c.circle(cx, y, 26, WHITE)
        if up:
            c.poly([(cx - 15, y + 9), (cx + 15, y + 9), (cx, y - 13)], (120, 80, 190))
        else:
            c.poly([(cx - 15, y - 9), (cx + 15, y - 9), (cx, y + 13)], (120, 80, 190))
    c.text((240, 60), "Profile", 30, fill=WHITE)
    return img


def character_page(i):
    """A boy's profile page: one column of the screen, transparent elsewhere."""
    cols = {1: (137, 478), 2: (345, 680), 3: (560, 1000)}
    x0, x1 = cols[i]
    col = BOY_COLOURS[i]
    img = new(W, H)
    c = Canvas(W, H, ss=1)
    c.img = img
    from PIL import ImageDraw
    c.d = ImageDraw.Draw(img, "RGBA")
    c.rect((x0, 40, x1, 740), lighter(col, 0.55), outline=col, width=8, radius=26)
    c.rect((x0, 40, x1, 130), col, radius=26)
    c.text(((x0 + x1) / 2, 86), BOY_NAMES[i], 44, fill=WHITE)
    for k in range(4):
        c.heart(x0 + 40 + k * (x1 - x0 - 80) / 3, 170, 30, WHITE)
    return img


def versus_half(i):
    img = new(W, H)
    c = Canvas(W, H, ss=1)
    c.img = img
    from PIL import ImageDraw
    c.d = ImageDraw.Draw(img, "RGBA")
    if i == 1:
        c.poly([(0, 0), (560, 0), (460, H), (0, H)], (90, 140, 240, 235))
    else:
        c.poly([(560, 0), (W, 0), (W, H), (460, H)], (250, 120, 60, 235))
    return img


def debate_table():
    w, h = 700, 200
    c = Canvas(w, h)
    c.ellipse((0, 0, w, 120), (190, 120, 70))
    c.ellipse((10, 6, w - 10, 110), (215, 150, 95))
    c.rect((60, 60, 90, h), (150, 90, 50))
    c.rect((w - 90, 60, w - 60, h), (150, 90, 50))
    return c.done()


def glass():
    w, h = 70, 120
    c = Canvas(w, h)
    c.poly([(6, 6), (w - 6, 6), (w - 14, h - 6), (14, h - 6)], (200, 230, 255, 150), outline=(150, 190, 230),
           width=3)
    c.poly([(10, 40), (w - 10, 40), (w - 15, h - 10), (15, h - 10)], (255, 150, 60, 200))
    c.line([(w - 20, 0), (w - 30, 50)], (240, 80, 120), 5)
    return c.done()


def scoreboard():
    w, h = 340, 110
    c = Canvas(w, h)
    c.rect((4, 6, w - 1, h - 1), (0, 0, 0, 60), radius=20)
    c.rect((0, 0, w - 5, h - 7), (255, 250, 235), outline=(18, 100, 143), width=5, radius=20)
    c.line([(140, 14), (140, h - 20)], (200, 210, 220), 3)
    return c.done()


def answer_card():
    # The option texts start 87 in and fit 207 across: the plates reach 16
    # past them, so a text that fills its box keeps a margin on its plate.
    w, h = 322, 300
    c = Canvas(w, h)
    c.rect((4, 6, w - 1, h - 1), (0, 0, 0, 60), radius=20)
    c.rect((0, 0, w - 5, h - 7), (255, 248, 225), outline=(62, 7, 105), width=5, radius=20)
    c.rect((0, 0, w - 5, 44), (120, 70, 170), radius=20)
    c.text((w / 2, 24), "Answer", 24, fill=WHITE)
    for y in (h - 226, h - 168, h - 104):
        c.rect((24, y - 24, 87 + 207 + 16, y + 24), (250, 238, 210), radius=12)
    return c.done()


def flash():
    return new(W, H, (255, 255, 255, 255))


# --------------------------------------------------------------------------
# The dress-up girl, built from pieces sharing one coordinate system


class GirlPiece:
    """Canvas for one piece centred at (cx, cy) in design units (y up)."""

    def __init__(self, cx, cy, w, h):
        self.cx, self.cy, self.w, self.h = cx, cy, w, h
        self.c = Canvas(w, h)

    def p(self, x, y):
        return (x - self.cx + self.w / 2, self.cy - y + self.h / 2)

    def box(self, x0, y0, x1, y1):
        a, b = self.p(x0, y1), self.p(x1, y0)
        return (a[0], a[1], b[0], b[1])

    def done(self):
        return self.c.done()


HEAD = (826, 578, 72)  # centre x, y, radius
HAIR_COL = (120, 62, 36)


def girl_body():
    g = GirlPiece(824, 340, 320, 680)
    c = g.c
    hx, hy, hr = HEAD
    # legs
    for dx in (-26, 26):
        c.rect(g.box(824 + dx - 16, 14, 824 + dx + 16, 300), SKIN, radius=14)
        c.ellipse(g.box(824 + dx - 26, 2, 824 + dx + 22, 30), (230, 80, 120))
    # arms
    for dx, sx in ((-1, -1), (1, 1)):
        c.line([g.p(824 + sx * 72, 470), g.p(824 + sx * 100, 360), g.p(824 + sx * 96, 270)], SKIN, 28)
        c.circle(*g.p(824 + sx * 96, 262), 18, SKIN)
    # torso and neck
    c.poly([g.p(760, 480), g.p(888, 480), g.p(870, 300), g.p(778, 300)], SKIN)
    c.rect(g.box(810, 470, 842, 520), SKIN)
    c.circle(*g.p(hx, hy), hr, SKIN)
    c.circle(*g.p(hx - 44, hy - 40), 14, (255, 180, 190))
    c.circle(*g.p(hx + 44, hy - 40), 14, (255, 180, 190))
    # the face is drawn over the eye pieces: leave the eyes open
    for ex in (800, 853):
        c.hole(g.box(ex - 18, 580, ex + 18, 602))
    return g.done()


def girl_back_hair():
    g = GirlPiece(824, 345, 320, 690)
    hx, hy, hr = HEAD
    g.c.ellipse(g.box(hx - 100, 400, hx + 100, hy + hr + 14), HAIR_COL)
    g.c.rect(g.box(hx - 100, 400, hx + 100, hy), HAIR_COL, radius=30)
    return g.done()


def girl_up_hair():
    g = GirlPiece(824, 342, 320, 684)
    hx, hy, hr = HEAD
    c = g.c
    c.poly([g.p(hx - hr - 8, hy - 10), g.p(hx - hr + 10, hy + 50), g.p(hx - 20, hy + hr + 12),
            g.p(hx + 40, hy + hr + 8), g.p(hx + hr + 8, hy + 30), g.p(hx + hr + 6, hy - 20),
            g.p(hx + 30, hy + 40), g.p(hx - 10, hy + 30), g.p(hx - 50, hy + 44)], HAIR_COL)
    c.circle(*g.p(hx + 60, hy + 62), 16, (255, 90, 140))
    return g.done()


def girl_eye_back():
    g = GirlPiece(825, 591, 120, 40)
    for ex in (800, 853):
        g.c.ellipse(g.box(ex - 18, 580, ex + 18, 602), WHITE, outline=(90, 60, 60), width=2)
    return g.done()


def eyeball():
    c = Canvas(18, 18)
    c.circle(9, 9, 8, (90, 60, 40))
    c.circle(9, 9, 4, (20, 10, 10))
    c.circle(6, 6, 2, WHITE)
    return c.done()


def girl_eyelash():
    g = GirlPiece(829, 591, 130, 44)
    for ex, d in ((800, -1), (853, 1)):
        g.c.arc(g.box(ex - 20, 578, ex + 20, 606), 190, 350, (40, 20, 20), 4)
        g.c.line([g.p(ex + d * 18, 600), g.p(ex + d * 26, 606)], (40, 20, 20), 3)
    return g.done()


def girl_eyeblink():
    g = GirlPiece(829, 585, 130, 44)
    for ex in (800, 853):
        g.c.ellipse(g.box(ex - 21, 578, ex + 21, 604), SKIN)
        g.c.arc(g.box(ex - 20, 582, ex + 20, 600), 20, 160, (40, 20, 20), 4)
    return g.done()


def girl_brows(kind):
    g = GirlPiece(831, 613, 130, 30)
    col = (90, 45, 25)
    for ex, d in ((800, -1), (853, 1)):
        if kind == "normal":
            g.c.arc(g.box(ex - 18, 606, ex + 18, 624), 200, 340, col, 5)
        elif kind == "happy":
            g.c.arc(g.box(ex - 18, 608, ex + 18, 628), 190, 350, col, 6)
        else:
            g.c.line([g.p(ex - 16, 612 + d * 6), g.p(ex + 16, 612 - d * 6)], col, 5)
    return g.done()


def girl_lips(kind):
    g = GirlPiece(825, 545, 60, 30)
    col = (210, 50, 80)
    if kind == "normal":
        g.c.arc(g.box(810, 538, 840, 556), 20, 160, col, 5)
    elif kind == "happy":
        g.c.d.chord([v * g.c.ss for v in g.box(808, 530, 842, 556)], 0, 180, fill=col)
        g.c.d.chord([v * g.c.ss for v in g.box(814, 534, 836, 548)], 20, 160, fill=(255, 255, 255))
    else:
        g.c.arc(g.box(810, 536, 840, 556), 200, 340, col, 5)
    return g.done()


TOP_COLOURS = [(255, 255, 255), (236, 64, 122), (66, 165, 245), (255, 202, 40), (171, 71, 188), (38, 166, 154)]
BOTTOM_COLOURS = [(63, 81, 181), (233, 30, 99), (121, 85, 72), (0, 150, 136), (255, 112, 67), (96, 125, 139)]
JACKET_COLOURS = [(198, 40, 40), (55, 71, 79), (255, 160, 0)]


def _top_shape(g, i, col):
    c = g.c
    c.poly([g.p(756, 484), g.p(892, 484), g.p(926, 400), g.p(898, 392), g.p(876, 440), g.p(872, 306),
            g.p(776, 306), g.p(772, 440), g.p(750, 392), g.p(722, 400)], col, outline=darker(col, 0.25), width=3)
    c.ellipse(g.box(806, 472, 846, 500), SKIN)
    if i == 2:
        c.heart(*g.p(824, 400), 50, WHITE)
    elif i == 3:
        for k in range(4):
            c.line([g.p(778, 330 + k * 36), g.p(870, 330 + k * 36)], WHITE, 6)
    elif i == 4:
        c.star(*g.p(824, 400), 30, WHITE)
    elif i == 5:
        for k in range(3):
            c.circle(*g.p(800 + k * 24, 380), 7, WHITE)
    elif i == 6:
        c.rect(g.box(800, 330, 848, 370), lighter(col, 0.4), radius=6)


def _bottom_shape(g, i, col):
    c = g.c
    if i in (1, 3, 6):  # trousers
        c.poly([g.p(776, 316), g.p(872, 316), g.p(868, 60), g.p(830, 60), g.p(824, 220), g.p(818, 60),
                g.p(780, 60)], col, outline=darker(col, 0.25), width=3)
    else:  # skirt
        c.poly([g.p(778, 316), g.p(870, 316), g.p(904, 150), g.p(744, 150)], col, outline=darker(col, 0.25),
               width=3)
        if i == 2:
            for k in range(4):
                c.heart(*g.p(770 + k * 36, 200), 22, WHITE)
        elif i == 4:
            c.line([g.p(752, 170), g.p(896, 170)], WHITE, 6)
    c.rect(g.box(776, 300, 872, 318), darker(col, 0.2))


def garment_top(i):
    g = GirlPiece(821 if i != 1 else 822, 411, 220, 220)
    _top_shape(g, i, TOP_COLOURS[(i - 1) % 6])
    return g.done()


def garment_bottom(i):
    g = GirlPiece(818, 186, 220, 280)
    _bottom_shape(g, i, BOTTOM_COLOURS[(i - 1) % 6])
    return g.done()


def garment_dress(i):
    g = GirlPiece(810 if i != 6 else 811.5, 281, 260, 500)
    col = DRESS_COLOURS[(i - 1) % 6]
    c = g.c
    c.poly([g.p(758, 484), g.p(890, 484), g.p(924, 400), g.p(896, 392), g.p(872, 430), g.p(868, 330),
            g.p(930, 60), g.p(718, 60), g.p(780, 330), g.p(776, 430), g.p(752, 392), g.p(724, 400)],
           col, outline=darker(col, 0.25), width=3)
    c.ellipse(g.box(806, 472, 846, 500), SKIN)
    c.rect(g.box(780, 320, 868, 340), darker(col, 0.25))
    if i % 3 == 0:
        for k in range(5):
            c.heart(*g.p(750 + k * 36, 110), 24, WHITE)
    elif i % 3 == 1:
        c.line([g.p(730, 90), g.p(918, 90)], WHITE, 8)
    else:
        for k in range(6):
            c.circle(*g.p(770 + k * 22, 200 + (k % 2) * 30), 7, WHITE)
    return g.done()


def garment_jacket(i):
    cx, cy = {1: (831, 270), 2: (833, 269), 3: (832, 266)}[i]
    g = GirlPiece(cx, cy, 280, 460)
    col = JACKET_COLOURS[(i - 1) % 3]
    c = g.c
    for sx in (-1, 1):
        c.poly([g.p(824 + sx * 8, 480), g.p(824 + sx * 70, 488), g.p(824 + sx * 110, 390),
                g.p(824 + sx * 86, 380), g.p(824 + sx * 60, 420), g.p(824 + sx * 60, 80 + (i == 2) * 120),
                g.p(824 + sx * 10, 80 + (i == 2) * 120)], col, outline=darker(col, 0.3), width=3)
        c.poly([g.p(824 + sx * 10, 480), g.p(824 + sx * 36, 480), g.p(824 + sx * 14, 400)], lighter(col, 0.3))
    for k in range(3):
        c.circle(*g.p(840, 420 - k * 60), 6, GOLD)
    return g.done()


def thumb(kind, i):
    w, h = 180, 230
    c = Canvas(w, h)
    colour = {"top": TOP_COLOURS, "bottom": BOTTOM_COLOURS, "dress": DRESS_COLOURS, "jacket": JACKET_COLOURS}[kind]
    col = colour[(i - 1) % len(colour)]
    c.rect((4, 6, w - 1, h - 1), (0, 0, 0, 50), radius=22)
    c.rect((0, 0, w - 5, h - 7), WHITE, outline=(200, 100, 170), width=4, radius=22)
    piece = {"top": garment_top, "bottom": garment_bottom, "dress": garment_dress, "jacket": garment_jacket}[kind](i)
    bbox = piece.getbbox() or (0, 0, piece.width, piece.height)
    piece = piece.crop(bbox)
    s = min((w - 40) / piece.width, (h - 60) / piece.height)
    piece = piece.resize((max(1, int(piece.width * s)), max(1, int(piece.height * s))), Image.LANCZOS)
    img = c.done()
    img.alpha_composite(piece, ((w - 5 - piece.width) // 2, (h - 40 - piece.height) // 2 + 4))
    c2 = Canvas(w, h, ss=1)
    c2.img = img
    from PIL import ImageDraw
    c2.d = ImageDraw.Draw(img, "RGBA")
    c2.text((w / 2, h - 26), "%s %d" % (kind, i), 18, fill=(160, 60, 130))
    return img


# --------------------------------------------------------------------------
# Catalogue: file name -> (function, args)


def catalogue():
    cat = {}

    def add(name, fn, *args):
        cat[name] = (fn, args)

    add("splash.png", splash)
    add("TransitionRoundFade.png", iris)
    add("PopUp_Bg.png", dim_backdrop)
    add("PopUp_Box.png", panel, 660, 820, (250, 200, 230), None)
    add("PopUp_Close.png", round_button, 96, RED, "close")
    for i in range(11):
        add("Language_%d.png" % i, language_button, i)
    add("Main_popup.png", speech_bubble)
    add("Common_Indication_Hand.png", hand_pointer)
    add("Common_Indication_Round.png", ring, 110, GOLD, 8)
    add("Common_ArrowIndication.png", arrow_indication)
    buttons = [("Setting_Next.png", (76, 175, 80), "next"), ("Setting_Prev.png", (255, 112, 67), "home"),
               ("Setting_Level.png", (255, 152, 0), "level"), ("Setting_Done.png", (76, 175, 80), "done"),
               ("Setting_Multi.png", (33, 150, 243), "globe"), ("Setting_Sound_On.png", (236, 64, 122), "sound_on"),
               ("Setting_Sound_Off.png", (150, 150, 160), "sound_off"),
               ("Setting_Vocal_on.png", (171, 71, 188), "mic_on"), ("Setting_Vocal_off.png", (150, 150, 160), "mic_off"),
               ("Setting_Share.png", (0, 172, 193), "share"), ("Setting_Camera.png", (92, 107, 192), "camera")]
    for name, col, sym in buttons:
        add(name, round_button, 100, col, sym)
    add("Setting_Sub_Next.png", arrow_button, 90, (255, 112, 150), 1)
    add("Setting_Sub_Prev.png", arrow_button, 90, (255, 112, 150), -1)

    # main screen
    add("MainScreen_sky_bg.png", sky)
    add("MainScreen_cloud.png", cloud)
    add("MainScreen_Front_bg.png", front_garden)
    add("MainScreen_title-bg.png", title_plaque, None)
    add("MainScreen_dorvane.png", text_sprite, 420, 100, "Lovrelle", 72, WHITE, (170, 20, 80))
    add("MainScreen_banner.png", ribbon, 460, 64, "Valentine's Day")
    add("MainScreen_quillemor.png", hearts_deco, 520, 120)
    add("MainScreen_sun.png", sun)
    add("MainScreen_heart.png", heart_icon, 150, RED)
    add("MainScreen_tree.png", tree)
    add("MainScreen_play.png", play_button)
    add("MainScreen_FirstScreen_1.png", intro_half, 1)
    add("MainScreen_FirstScreen_2.png", intro_half, 2)
    titles = [("Title.png", "Lovrelle", None), ("Arabic.png", "لوفريل", "Arabic"),
              ("German.png", "Lovrelle", "Deutsch"), ("Spanish.png", "Lovrelle", "Español"),
              ("French.png", "Lovrelle", "Français"), ("Hindi.png", "लवरेल", "Hindi"),
              ("Japanese.png", "ラブレル", "日本語"), ("korean.png", "러브렐", "한국어"),
              ("Dutch.png", "Lovrelle", "Nederlands"), ("Russian.png", "Лаврель", "Русский"),
              ("Chinese-Simplyfied.png", "爱之恋", "中文")]
    for name, cap, sub in titles:
        add(name, language_title, cap, sub)

    # level screen
    add("LS_BG.png", scene_bg, "LS_BG.png", (255, 214, 170), (250, 160, 120), "hearts", (170, 110, 70))
    add("LS_Choose_Level_Back.png", wood_board, 420, 110)
    add("LS_Choose_Levels.png", text_sprite, 300, 70, "Choose Level", 44, WHITE, (110, 60, 30))
    add("LS_Choose_Level_Board1.png", wood_board, 330, 420, "Dress Up", (200, 130, 70), True, 1, "dress")
    add("LS_Choose_Level_Board2.png", wood_board, 330, 420, "Story", (200, 130, 70), True, 2, "heart")

    # inbox and profile
    add("GitlMain_BG.png", scene_bg, "GitlMain_BG.png", (220, 200, 245), (190, 160, 230), "hearts", (160, 120, 90))
    add("GitlMain_chair.png", chair)
    add("character_shadow.png", girl_floor_shadow)
    add("GitlMain_faceBookselect.png", inbox_page)
    add("facebook_msgback.png", message_panel)
    for i in (1, 2, 3):
        add("facebook_msg_%d.png" % i, message, i)
        add("character_BG_%d.png" % i, character_page, i)
    add("msg-icon.png", envelope)
    # its label box is 560 by 97, 20 below the middle: the hearts stand beside it
    add("GirlMainView_facebook PopUp.png", wide_bubble, 700, 190)
    add("Character_Bg.png", scene_bg, "Character_Bg.png", (190, 225, 250), (150, 200, 240), "stars", None, None, None, WIDE)
    add("GitlMain_infoimg.png", profile_page)
    add("GitlMain_faceBook.png", profile_frame)
    add("Yellow_glow.png", glow, 90, (255, 230, 60))

    # boy selection
    for i in (1, 2, 3):
        add("Char%d_Name_Anim1.png" % i, name_tag, BOY_NAMES[i], BOY_COLOURS[i], False, TAG_WIDTHS[i])
        add("Char%d_Name_Anim2.png" % i, name_tag, BOY_NAMES[i], BOY_COLOURS[i], True, TAG_WIDTHS[i])
        add("Phs2_Boy%d_Back_Part.png" % i, back_part, i)

    # workshop frame
    add("Phs2_Boy2_Top_Board.png", wood_board, 420, 110, None, (150, 92, 48))
    # Willion
    add("Phs2_Boy1_BG.png", scene_bg, "Phs2_Boy1_BG.png", (255, 220, 235), (245, 170, 200), "hearts", (220, 150, 180), None, None, WIDE)
    add("Phs2_Boy1_Dress_Stan.png", dress_stand)
    add("Phs2_Boy1_Dress_Stan_Shadow.png", floor_shadow, 560, 60)
    for i in range(1, 6):
        add("Phs2_Dress%d_1.png" % i, stand_dress, i, False)
        add("Phs2_Dress%d_2.png" % i, stand_dress, i, True)
    add("Phs2_Boy1_Dress_Size_Popup.png", panel, 860, 440, (255, 240, 250), None, 40, (236, 64, 122))
    add("Phs2_Boy1_Dress_Size_Popup2.png", panel, 860, 400, (255, 240, 250), None, 40, (171, 71, 188))
    add("Phs2_Boy1_Dress_Size_Popup_Button1.png", size_button, False)
    add("Phs2_Boy1_Dress_Size_Popup_Button2.png", size_button, True)
    for i in range(1, 5):
        add("Phs1_Bag%d_1.png" % i, bag, i, False)
        add("Phs1_Bag%d_2.png" % i, bag, i, True)
        add("Phs1_Bag%d_Shadow.png" % i, object_shadow, 140, 180, 120, 22, 4)
    # David
    add("Phs2_Boy2_BG.png", scene_bg, "Phs2_Boy2_BG.png", (255, 236, 200), (225, 170, 110), "dots", (150, 92, 48), None, None, WIDE)
    add("Phs2_Boy2_Wood_Shelf.png", shelf)
    for i in range(1, 6):
        add("Phs2_Boy2_Chocolate%d.png" % i, chocolate, i)
    add("Phs2_Boy2_Chocolate_Board1.png", choc_board, False)
    add("Phs2_Boy2_Chocolate_Board2.png", choc_board, True)
    for i in (1, 2, 3):
        add("Phs2_Boy2_Box%d_1.png" % i, choc_box, i, False)
        add("Phs2_Boy2_Box%d_2.png" % i, choc_box, i, True)
        add("Phs2_Boy2_Box%d_Shadow.png" % i, object_shadow, 220, 200, 190, 30, 4)
        add("Phs2_Boy2_Card%d_1.png" % i, valentine_card, i, False)
        add("Phs2_Boy2_Card%d_2.png" % i, valentine_card, i, True)
        add("Phs2_Boy2_Card%d_Shadow.png" % i, object_shadow, 200, 260, 180, 26, 6)
    # Jack
    add("Phs2_Boy3_BG2.png", scene_bg, "Phs2_Boy3_BG2.png", (215, 230, 255), (160, 190, 240), "stars", (120, 150, 200), None, None, WIDE)
    add("Phs2_Boy3_Drawing_Blank_Paper.png", blank_paper)
    for i in range(1, 6):
        add("Phs2_Boy3_Drawing_Paper%d.png" % i, face_sketch, i)
    for i in (1, 2, 3):
        add("Phs2_Boy3_Frame%d.png" % i, picture_frame, i)
        add("Phs2_Boy3_Paper%d_1.png" % i, wrapping_paper, i, False)
        add("Phs2_Boy3_Paper%d_2.png" % i, wrapping_paper, i, True)
    add("Phs2_Boy3_Pencil1_1.png", pencil, False)
    add("Phs2_Boy3_Pencil1_2.png", pencil, True)
    add("Phs2_Boy3_Pencil1_Shadow.png", pencil, False, True)
    add("Phs2_BurnSprite.png", soft_dot, 32)

    # judging
    for i in (1, 2, 3):
        add("GitlMain_selectionCard_%d.png" % i, selection_card, i)
    add("right.png", mark, "right")
    add("wrong.png", mark, "wrong")
    add("SelectCharacter_BG_1.png", versus_half, 1)
    add("SelectCharacter_BG_2.png", versus_half, 2)

    # quiz
    add("Debate_BG.png", scene_bg, "Debate_BG.png", (255, 225, 190), (250, 180, 130), "hearts", (200, 130, 80))
    add("Debate_table.png", debate_table)
    add("Debate_glass.png", glass)
    add("debate_popup.png", scoreboard)
    add("Blue_heart.png", heart_icon, 44, (90, 150, 230))
    add("Red_heart1.png", heart_icon, 44, (230, 40, 70))
    add("square_popup.png", answer_card)
    add("selectRound.png", ring, 56, (230, 60, 120), 5)

    # photo
    add("Phase5_BG.png", scene_bg, "Phase5_BG.png", (255, 240, 200), (250, 200, 160), "stars", (210, 160, 110),
        None, None, WIDE)
    add("Phs5_Flash.png", flash)
    add("Phs5_Frame.png", photo_frame_bg, (230, 90, 140), 768, 592, 860, 680, "Our photo")

    # dress-up
    add("Phase4_BG.png", dressup_bg)
    add("Phase4_next.png", round_button, 100, (236, 64, 122), "next")
    add("Phase4_prev.png", round_button, 100, (236, 64, 122), "prev")
    add("Phase4_back-hair.png", girl_back_hair)
    add("Phase4_eye-back-part.png", girl_eye_back)
    add("Phase4_Eyeball_R.png", eyeball)
    add("Phase4_Eyeball_L.png", eyeball)
    add("Phase4_body.png", girl_body)
    add("Phase4_eyelash.png", girl_eyelash)
    add("Phase4_Eyeblink.png", girl_eyeblink)
    add("Phase4_up-hair.png", girl_up_hair)
    for kind in ("normal", "happy", "sad"):
        add("Phase4_lips%s.png" % kind.capitalize(), girl_lips, kind)
        add("Phase4_eyebrow%s.png" % kind.capitalize(), girl_brows, kind)
    for i in range(1, 7):
        add("Phase4_Top%d.png" % i, garment_top, i)
        add("Phase4_Bottom%d.png" % i, garment_bottom, i)
        add("Phase4_Dress%d.png" % i, garment_dress, i)
        add("Phase4_PannelTop%d.png" % i, thumb, "top", i)
        add("Phase4_PannelBottom%d.png" % i, thumb, "bottom", i)
        add("Phase4_PannelDress%d.png" % i, thumb, "dress", i)
    for i in (1, 2, 3):
        add("Phase4_Jacket%d.png" % i, garment_jacket, i)
        add("Phase4_PannelJacket%d.png" % i, thumb, "jacket", i)

    # particle textures
    add("particle_sparkle.png", sparkle_tex)
    add("particle_heart.png", heart_tex)
    return cat


def chair():
    w, h = 300, 330
    c = Canvas(w, h)
    col = (170, 90, 160)
    c.rect((30, 0, w - 30, 200), col, outline=darker(col), width=6, radius=60)
    c.rect((10, 170, w - 10, 240), lighter(col, 0.2), outline=darker(col), width=6, radius=30)
    c.rect((30, 230, 54, h), darker(col))
    c.rect((w - 54, 230, w - 30, h), darker(col))
    c.heart(w / 2, 90, 80, lighter(col, 0.5))
    return c.done()


def dressup_bg():
    img = vgradient(W, H, (255, 214, 236), (246, 160, 205))
    c = Canvas(W, H, ss=1)
    c.img = img
    from PIL import ImageDraw
    c.d = ImageDraw.Draw(img, "RGBA")
    # wardrobe panel on the left, a rug under the girl on the right
    c.rect((40, 40, 560, 700), (255, 245, 252, 200), outline=(200, 100, 170), width=6, radius=30)
    c.ellipse((660, 680, 1000, 760), (220, 120, 180))
    r = rng("Phase4_BG.png")
    for _ in range(18):
        c.heart(r.randint(600, 1020), r.randint(20, 640), r.randint(16, 34), (255, 255, 255, 90))
    # the drawing replaced pixels with translucent ones; the scene's base must stay opaque
    out = vgradient(W, H, (255, 214, 236), (246, 160, 205))
    out.alpha_composite(img)
    return out


def sparkle_tex():
    s = 32
    img = radial(s, s, (255, 255, 255, 255), (255, 255, 255, 0))
    c = Canvas(s, s)
    c.star(s / 2, s / 2, 15, WHITE, points=4, inner=0.25)
    st = c.done()
    img.alpha_composite(st)
    return img


def heart_tex():
    s = 32
    c = Canvas(s, s)
    c.heart(s / 2, s / 2, 28, WHITE)
    return c.done()


def png_bytes(img):
    import io
    buf = io.BytesIO()
    img.save(buf, "PNG", compress_level=6)
    return buf.getvalue()


def render(name):
    fn, args = catalogue()[name]
    img = fn(*args)
    if img.mode != "RGBA":
        img = img.convert("RGBA")
    return png_bytes(img)
