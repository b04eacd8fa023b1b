#!/usr/bin/env python3
"""Makes one PNG contact sheet of every image in a content folder.

Each picture is shown on a checkerboard (so transparency is visible), scaled
to fit its cell, with its file name and size underneath.
"""
import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont


def checker(w, h, s=8):
    img = Image.new("RGB", (w, h), (255, 255, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, s):
        for x in range((y // s % 2) * s, w, 2 * s):
            d.rectangle((x, y, x + s - 1, y + s - 1), fill=(210, 210, 210))
    return img


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("folder")
    ap.add_argument("out")
    ap.add_argument("--cell", type=int, default=160)
    ap.add_argument("--columns", type=int, default=14)
    ap.add_argument("--match", default="", help="only names containing this text")
    args = ap.parse_args(argv)
    names = sorted(n for n in os.listdir(args.folder) if n.lower().endswith(".png") and args.match in n)
    if not names:
        print("contact_sheet: no PNG files in %s" % args.folder, file=sys.stderr)
        return 1
    cell, label_h = args.cell, 30
    cols = min(args.columns, len(names))
    rows = (len(names) + cols - 1) // cols
    sheet = Image.new("RGB", (cols * cell, rows * (cell + label_h)), (60, 60, 70))
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 10)
    except OSError:
        font = ImageFont.load_default()
    d = ImageDraw.Draw(sheet)
    bg = checker(cell - 8, cell - 8)
    for i, name in enumerate(names):
        x, y = (i % cols) * cell, (i // cols) * (cell + label_h)
        with Image.open(os.path.join(args.folder, name)) as im:
            im = im.convert("RGBA")
            size = im.size
            s = min((cell - 8) / im.width, (cell - 8) / im.height)
            im = im.resize((max(1, int(im.width * s)), max(1, int(im.height * s))), Image.LANCZOS)
        tile = bg.copy()
        tile.paste(im, ((tile.width - im.width) // 2, (tile.height - im.height) // 2), im)
        sheet.paste(tile, (x + 4, y + 4))
        d.text((x + 4, y + cell - 2), name[:30], font=font, fill=(255, 255, 255))
        d.text((x + 4, y + cell + 12), "%dx%d" % size, font=font, fill=(180, 220, 255))
    sheet.save(args.out)
    print("contact_sheet: %d images -> %s" % (len(names), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
