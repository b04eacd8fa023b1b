#!/usr/bin/python3
"""The fallback faces that travel with the browser build.

The desktop finds fonts through fontconfig: the label font of the pack,
and for what it lacks the fallback families (DejaVu Sans, Noto Sans) and
whatever face fontconfig sorts first for a character. The page has no
fontconfig, so this takes those same faces, cuts each down to the
characters the game's texts use (fontTools' subsetter, layout tables kept
for HarfBuzz) and lists them in faces.txt for the engine's web font list.

    subset_fonts.py CONTENT_DIR OUT_DIR
"""
import os
import plistlib
import re
import shutil
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont, TTCollection

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# As engine/label.cpp's fallback families, in its order.
FALLBACK_FAMILIES = ["DejaVu Sans", "Noto Sans"]
# fontconfig's weights for OS/2 weight classes.
WEIGHTS = [(100, 0), (200, 40), (300, 50), (350, 55), (380, 75), (400, 80), (500, 100),
           (600, 180), (700, 200), (800, 205), (900, 210)]


def game_characters(content):
    """Every character of the dictionary and of the game's string literals."""
    chars = set(chr(c) for c in range(0x20, 0x7F))
    with open(os.path.join(content, "MultiLanguage.plist"), "rb") as f:
        stack = [plistlib.load(f)]
    while stack:
        v = stack.pop()
        if isinstance(v, dict):
            stack.extend(v.keys())
            stack.extend(v.values())
        elif isinstance(v, list):
            stack.extend(v)
        elif isinstance(v, str):
            chars.update(v)
    for folder, _, files in os.walk(os.path.join(ROOT, "Classes")):
        for name in files:
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', f.read()):
                        chars.update(literal)
    return {c for c in chars if ord(c) >= 0x20}


def fc(*args):
    return subprocess.run(["fc-match", *args], capture_output=True, text=True, check=False).stdout


def face_key(line):
    path, _, index = line.strip().partition("|")
    return (path, int(index or 0)) if path else None


def desktop_faces(chars, pack_font):
    """The faces the desktop's fontconfig gives the game's labels, in the
    order it prefers them: the fallback families, then the best face for
    each character the pack's label font lacks."""
    faces = []
    for family in FALLBACK_FAMILIES + ["sans-serif"]:
        for style in ("regular", "bold"):
            out = fc("--format=%{file}|%{index}|%{family[0]}\n", f"{family}:{style}")
            key = face_key("|".join(out.split("|")[:2]))
            fam = out.strip().split("|")[-1]
            if key and (family == "sans-serif" or fam.replace(" ", "").lower() == family.replace(" ", "").lower()):
                if key not in faces:
                    faces.append(key)
    pack = set(TTFont(pack_font).getBestCmap()) if os.path.exists(pack_font) else set()
    missing = sorted(ord(c) for c in chars if ord(c) not in pack)
    for c in missing:
        if any(c in cmap_of(f) for f in faces[:2]):
            continue
        for line in fc("-s", "--format=%{file}|%{index}\n", f"sans-serif:charset={c:x}").splitlines()[:8]:
            key = face_key(line)
            if key and c in cmap_of(key):
                if key not in faces:
                    faces.append(key)
                break
    return faces


_cmaps = {}


def open_face(key):
    path, index = key
    if path.lower().endswith((".ttc", ".otc")):
        return TTFont(path, fontNumber=index, lazy=False)
    return TTFont(path, lazy=False)


def cmap_of(key):
    if key not in _cmaps:
        _cmaps[key] = set(open_face(key).getBestCmap())
    return _cmaps[key]


def name_of(font, *ids):
    for i in ids:
        n = font["name"].getDebugName(i)
        if n:
            return n
    return ""


def ranges(codes):
    out, codes = [], sorted(codes)
    i = 0
    while i < len(codes):
        j = i
        while j + 1 < len(codes) and codes[j + 1] == codes[j] + 1:
            j += 1
        out.append(f"{codes[i]:x}" if i == j else f"{codes[i]:x}-{codes[j]:x}")
        i = j + 1
    return ",".join(out)


def main():
    content, out = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    chars = game_characters(content)
    wanted = {ord(c) for c in chars}
    lines = []
    for key in desktop_faces(chars, os.path.join(content, "ARLRDBD.ttf")):
        font = open_face(key)
        keep = wanted & set(font.getBestCmap())
        if not keep:
            continue
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.notdef_outline = True
        options.recalc_bounds = True
        sub = subset.Subsetter(options)
        sub.populate(unicodes=keep)
        sub.subset(font)
        # Named as the desktop's file, so that a log line naming the face
        # it fell back to names the same file.
        stem = os.path.splitext(os.path.basename(key[0]))[0]
        file = f"{stem}.ttf" if not key[0].lower().endswith((".ttc", ".otc")) else f"{stem}-{key[1]}.ttf"
        font.save(os.path.join(out, file))
        weight = font["OS/2"].usWeightClass if "OS/2" in font else 400
        fcw = min(WEIGHTS, key=lambda w: abs(w[0] - weight))[1]
        lines.append("\t".join([file, name_of(font, 16, 1), name_of(font, 4), str(fcw), ranges(keep)]))
    with open(os.path.join(out, "faces.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    open(os.path.join(out, ".complete"), "w").close()


if __name__ == "__main__":
    main()
