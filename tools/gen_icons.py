#!/usr/bin/env python3
"""The program's icon, the main screen's heart, drawn at every size of the
freedesktop icon theme (OUT/NxN/apps/lovrelle.png) and as a scalable
picture (OUT/scalable/apps/lovrelle.svg): the heart is a curve, so each
size is drawn anew rather than scaled from one picture.

    tools/gen_icons.py OUT
"""
import os
import sys

from pack_draw import heart_points
from pack_images import RED, heart_icon

SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def svg(size=512):
    """The heart of heart_icon as SVG: its shadow, its white rim, its shine."""
    def path(dx, dy):
        pts = heart_points(size / 2 + dx, size / 2 + dy, size * 0.9)
        return "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts) + " Z"
    r, g, b = RED
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}">\n'
            f'  <path d="{path(2, 3)}" fill="#000" fill-opacity="0.24"/>\n'
            f'  <path d="{path(0, 0)}" fill="rgb({r},{g},{b})" stroke="#fff" stroke-width="{size // 30}"/>\n'
            f'  <ellipse cx="{size * 0.335:.1f}" cy="{size * 0.29:.1f}" rx="{size * 0.085:.1f}" '
            f'ry="{size * 0.07:.1f}" fill="#fff" fill-opacity="0.43"/>\n'
            f'</svg>\n')


def main():
    out = sys.argv[1]
    for n in SIZES:
        folder = os.path.join(out, f"{n}x{n}", "apps")
        os.makedirs(folder, exist_ok=True)
        heart_icon(n, RED).save(os.path.join(folder, "lovrelle.png"), optimize=True)
    os.makedirs(os.path.join(out, "scalable", "apps"), exist_ok=True)
    with open(os.path.join(out, "scalable", "apps", "lovrelle.svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
