"""Drawing helpers for the placeholder pack: shapes, gradients, captions.

Everything here is deterministic: no randomness except from seeded
generators passed in by the caller, and fonts are fixed system files.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont, features

SS = 2  # supersampling factor for small cut-out shapes

_FONT_DIRS = [
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype/noto",
    "/usr/share/fonts/opentype/noto",
]
_FONT_FILES = {
    "bold": ["DejaVuSans-Bold.ttf", "NotoSans-Bold.ttf"],
    "regular": ["DejaVuSans.ttf", "NotoSans-Regular.ttf"],
    "cjk": ["NotoSansCJK-Bold.ttc", "NotoSansCJK-Regular.ttc"],
    "arabic": ["NotoSansArabic-Bold.ttf", "NotoNaskhArabic-Bold.ttf"],
    "devanagari": ["NotoSansDevanagari-Bold.ttf", "NotoSansDevanagari-Regular.ttf"],
}
_LAYOUT = ImageFont.Layout.RAQM if features.check("raqm") else ImageFont.Layout.BASIC
_font_cache = {}


def font(size, kind="bold"):
    key = (size, kind)
    if key in _font_cache:
        return _font_cache[key]
    f = None
    for name in _FONT_FILES.get(kind, []) + _FONT_FILES["bold"]:
        for d in _FONT_DIRS:
            path = os.path.join(d, name)
            if os.path.exists(path):
                f = ImageFont.truetype(path, size, layout_engine=_LAYOUT)
                break
        if f:
            break
    if f is None:
        f = ImageFont.load_default()
    _font_cache[key] = f
    return f


def script_of(text):
    for ch in text:
        o = ord(ch)
        if 0x0600 <= o <= 0x06FF:
            return "arabic"
        if 0x0900 <= o <= 0x097F:
            return "devanagari"
        if 0x3000 <= o <= 0x9FFF or 0xAC00 <= o <= 0xD7AF:
            return "cjk"
    return "bold"


def rgba(c, a=255):
    if c is None:
        return None
    if len(c) == 4:
        return tuple(c)
    return (c[0], c[1], c[2], a)


def mix(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(rgba(c1), rgba(c2)))


def lighter(c, t=0.4):
    return mix(c, (255, 255, 255), t)


def darker(c, t=0.35):
    return mix(c, (0, 0, 0), t)


def new(w, h, fill=(0, 0, 0, 0)):
    return Image.new("RGBA", (w, h), rgba(fill))


def vgradient(w, h, top, bottom):
    """Vertical gradient from top colour to bottom colour."""
    mask = Image.linear_gradient("L").resize((w, h))
    return Image.composite(new(w, h, bottom), new(w, h, top), mask)


def radial(w, h, inner, outer):
    mask = Image.radial_gradient("L").resize((w, h))
    return Image.composite(new(w, h, outer), new(w, h, inner), mask)


class Canvas:
    """A supersampled RGBA canvas; coordinates are in final pixels, origin top-left."""

    def __init__(self, w, h, fill=(0, 0, 0, 0), ss=SS):
        self.w, self.h, self.ss = w, h, ss
        self.img = new(w * ss, h * ss, fill)
        # blend translucent fills; holes are punched with a plain Draw instead
        self.d = ImageDraw.Draw(self.img, "RGBA")

    def _s(self, v):
        return [x * self.ss for x in v]

    def ellipse(self, box, fill, outline=None, width=0):
        self.d.ellipse(self._s(box), fill=rgba(fill), outline=rgba(outline) if outline else None,
                       width=int(width * self.ss))

    def hole(self, box):
        """Makes an elliptic area fully transparent (a cut-out)."""
        ImageDraw.Draw(self.img).ellipse(self._s(box), fill=(0, 0, 0, 0))

    def circle(self, cx, cy, r, fill, outline=None, width=0):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width)

    def rect(self, box, fill, outline=None, width=0, radius=0):
        box = self._s(box)
        if radius:
            self.d.rounded_rectangle(box, radius=radius * self.ss, fill=rgba(fill) if fill else None,
                                     outline=rgba(outline) if outline else None, width=int(width * self.ss))
        else:
            self.d.rectangle(box, fill=rgba(fill) if fill else None,
                             outline=rgba(outline) if outline else None, width=int(width * self.ss))

    def poly(self, pts, fill, outline=None, width=0):
        p = [(x * self.ss, y * self.ss) for x, y in pts]
        if fill is not None:
            self.d.polygon(p, fill=rgba(fill))
        if outline:
            self.d.line(p + [p[0]], fill=rgba(outline), width=int(width * self.ss), joint="curve")

    def line(self, pts, fill, width):
        p = [(x * self.ss, y * self.ss) for x, y in pts]
        self.d.line(p, fill=rgba(fill), width=int(width * self.ss), joint="curve")

    def arc(self, box, start, end, fill, width):
        self.d.arc(self._s(box), start, end, fill=rgba(fill), width=int(width * self.ss))

    def heart(self, cx, cy, size, fill, outline=None, width=0):
        self.poly(heart_points(cx, cy, size), fill, outline, width)

    def star(self, cx, cy, r, fill, points=5, inner=0.45):
        pts = []
        for i in range(points * 2):
            a = -math.pi / 2 + i * math.pi / points
            rr = r if i % 2 == 0 else r * inner
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        self.poly(pts, fill)

    def text(self, xy, s, size, fill=(255, 255, 255), stroke=None, stroke_width=0, anchor="mm", kind=None):
        f = font(size * self.ss, kind or script_of(s))
        self.d.text((xy[0] * self.ss, xy[1] * self.ss), s, font=f, fill=rgba(fill), anchor=anchor,
                    stroke_width=int(stroke_width * self.ss), stroke_fill=rgba(stroke) if stroke else None)

    def fit_text(self, xy, s, max_w, size, **kw):
        """Caption shrunk until it fits max_w pixels."""
        while size > 8:
            f = font(size * self.ss, kw.get("kind") or script_of(s))
            l, t, r, b = self.d.textbbox((0, 0), s, font=f, stroke_width=int(kw.get("stroke_width", 0) * self.ss))
            if (r - l) <= max_w * self.ss:
                break
            size -= 2
        self.text(xy, s, size, **kw)

    def paste(self, im, xy):
        """Alpha-composites a final-resolution image at xy (top-left)."""
        big = im.resize((im.width * self.ss, im.height * self.ss), Image.LANCZOS)
        self.img.alpha_composite(big, (int(xy[0] * self.ss), int(xy[1] * self.ss)))

    def done(self):
        if self.ss == 1:
            return self.img
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def heart_points(cx, cy, size, n=60):
    """Classic parametric heart centred at (cx, cy), about `size` wide."""
    pts = []
    k = size / 34.0
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * k, cy - y * k - 1.5 * k))
    return pts


def shadow(im, offset=(4, 6), blur=5, alpha=90):
    """Adds a soft drop shadow under the opaque parts of an image (same size)."""
    a = im.getchannel("A").point(lambda v: v * alpha // 255)
    sh = Image.new("RGBA", im.size, (0, 0, 0, 0))
    sh.putalpha(a)
    sh = sh.filter(ImageFilter.GaussianBlur(blur))
    out = Image.new("RGBA", im.size, (0, 0, 0, 0))
    out.alpha_composite(sh, offset)
    out.alpha_composite(im)
    return out
