#!/usr/bin/env python3
"""Writes the web app's icons (icon-192.png, icon-512.png) into a folder,
drawn from the content pack's own art: the main screen's heart on the
page's theme colour, in a rounded square that a launcher may mask.

    web_icons.py CONTENT_DIR OUT_DIR
"""
import os
import sys

from PIL import Image, ImageDraw

THEME = (122, 45, 107, 255)  # the manifest's background_color
ART = "MainScreen_heart.png"
SIZES = (192, 512)


def icon(art, size):
    out = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    ImageDraw.Draw(out).rounded_rectangle((0, 0, size - 1, size - 1), radius=size // 5, fill=THEME)
    # Inside the central 80 % that a maskable launcher keeps.
    box = int(size * 0.62)
    heart = art.copy()
    heart.thumbnail((box, box), Image.LANCZOS)
    out.alpha_composite(heart, ((size - heart.width) // 2, (size - heart.height) // 2))
    return out


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__.strip())
    content, out_dir = argv[1], argv[2]
    art = Image.open(os.path.join(content, ART)).convert("RGBA")
    os.makedirs(out_dir, exist_ok=True)
    for size in SIZES:
        path = os.path.join(out_dir, "icon-%d.png" % size)
        tmp = path + ".tmp"
        icon(art, size).save(tmp, "PNG")
        os.replace(tmp, path)


if __name__ == "__main__":
    main(sys.argv)
