#!/usr/bin/env python3
"""Makes one PNG contact sheet of every image in a content folder.

Each picture is shown on a checkerboard (so transparency is visible), scaled
to fit its cell, with its file name and size underneath.
"""
import argparse
import json
import math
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


def read_atlas(path):
    regions, cur, page = {}, None, None
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f]
    for l in lines:
        if not l.strip():
            page = None
            continue
        if page is None:
            page = l.strip()
            continue
        if ":" not in l:
            cur = regions[l.strip()] = {"page": page}
        elif cur is not None and l.startswith(" "):
            k, v = l.strip().split(":", 1)
            cur[k] = [int(x) for x in v.split(",")] if k in ("xy", "size") else v.strip()
    return regions


def pose_image(folder, stem, size=400):
    """The skeleton's setup pose drawn from its atlas, as the runtime would (no shear)."""
    with open(os.path.join(folder, stem + ".json"), encoding="utf-8") as f:
        doc = json.load(f)
    regions = read_atlas(os.path.join(folder, stem + ".atlas"))
    pages = {}
    world = {}
    for b in doc["bones"]:
        px, py, pr = world.get(b.get("parent"), (0.0, 0.0, 0.0))
        x, y = b.get("x", 0), b.get("y", 0)
        c, s = math.cos(math.radians(pr)), math.sin(math.radians(pr))
        world[b["name"]] = (px + x * c - y * s, py + x * s + y * c, pr + b.get("rotation", 0))
    skin = doc["skins"]["default"] if isinstance(doc["skins"], dict) else doc["skins"][0]["attachments"]
    items = []
    for slot in doc["slots"]:
        att = slot.get("attachment")
        if not att or slot.get("color", "ffffffff")[6:] == "00":
            continue
        a = skin[slot["name"]][att]
        bx, by, br = world[slot["bone"]]
        c, s = math.cos(math.radians(br)), math.sin(math.radians(br))
        ax, ay = a.get("x", 0), a.get("y", 0)
        items.append((bx + ax * c - ay * s, by + ax * s + ay * c, br + a.get("rotation", 0), att))
    xs = [i[0] for i in items]
    ys = [i[1] for i in items]
    h = doc["skeleton"].get("height", 1000)
    scale = (size - 20) / max(h * 1.1, 1)
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    cx = size / 2 - (min(xs) + max(xs)) / 2 * scale
    for x, y, rot, att in items:
        r = regions[att]
        if r["page"] not in pages:
            pages[r["page"]] = Image.open(os.path.join(folder, r["page"])).convert("RGBA")
        (rx, ry), (rw, rh) = r["xy"], r["size"]
        part = pages[r["page"]].crop((rx, ry, rx + rw, ry + rh))
        part = part.resize((max(1, int(rw * scale)), max(1, int(rh * scale))), Image.LANCZOS)
        part = part.rotate(rot, expand=True, resample=Image.BICUBIC)
        img.alpha_composite(part, (int(cx + x * scale - part.width / 2), int(size - 10 - y * scale - part.height / 2)))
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
    poses = sorted(n[:-5] for n in os.listdir(args.folder)
                   if n.endswith(".json") and os.path.exists(os.path.join(args.folder, n[:-5] + ".atlas"))
                   and args.match in n)
    names += ["pose: " + p for p in poses]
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
        if name.startswith("pose: "):
            im = pose_image(args.folder, name[6:])
        else:
            with Image.open(os.path.join(args.folder, name)) as f:
                im = f.convert("RGBA")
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
