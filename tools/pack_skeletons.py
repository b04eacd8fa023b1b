"""Placeholder characters: six Spine 3.x skeletons with text atlases and pages.

Each character is a simple figure (legs, torso, arms, head with eyes, mouth
and hair) whose root lies at its feet, so a root placed below the bottom
edge of the screen shows the figure from the waist or hips up.
"""
import io
import json

from pack_draw import Canvas, darker, lighter

SKIN = (250, 214, 184)

# file stem -> list of figures; each figure: prefix, x offset, height from the
# root to the top of the hair, shirt colour, hair colour, girl, sitting, tablet.
# On the boy selection a tap picks the first boy whose box (around all he
# shows) holds it, so each boy stands where his name tag lies over him and
# the tag of the boy after him does not: Willion right of his root, so that
# his right side passes his tag's end but stops short of David's tag; David
# a little left of his, his right side short of Jack's tag; Jack left of
# his root, so his tag (left of his head, up high) lies over him.
CHARACTERS = {
    "boy-1 body - ani": [("", 46, 950, (66, 133, 244), (110, 70, 40), False, False, False)],
    "boy-3 body ani": [("", -10, 1100, (67, 160, 71), (40, 30, 30), False, False, False)],
    "boy-2 body": [("", -165, 900, (251, 140, 0), (230, 190, 90), False, False, False)],
    "phase-1 -ani": [("", 0, 560, (236, 64, 122), (120, 62, 36), True, True, True)],
    "girl1": [("", 0, 560, (171, 71, 188), (120, 62, 36), True, True, False)],
    "Boy_Girl": [("boy_", -85, 440, (220, 50, 60), (110, 70, 40), False, False, False),
                 ("girl_", 85, 420, (236, 64, 122), (120, 62, 36), True, False, False)],
}

BOY_ANIMS = ["Idle", "Idle_EB", "Happy", "Happy_EB", "Laugh", "Laugh_EB", "Sad", "Sad_EB", "Left", "Right",
             "Lookaround", "Idle_Smile", "Idle_Smile_EB", "Random", "Lipasing", "Lipasing_EB"]
GIRL_ANIMS = ["Idle", "Idle_EB", "Happy", "Happy_EB", "Laugh", "Laugh_EB", "Sad", "Sad_EB", "Left", "Right",
              "Lookaround", "Thiking", "Watch_in_tab", "Lipasing", "Lipasing_EB"]
COUPLE_ANIMS = ["Idle", "Idle_EB", "Happy_EB", "Happy_Idle", "Happy", "Tap", "Tap2", "Lipasing",
                "Lipasing_EB"]


class Figure:
    def __init__(self, prefix, x0, height, shirt, hair, girl, sitting, tablet):
        self.p, self.x0, self.H = prefix, x0, float(height)
        self.shirt, self.hair, self.girl, self.sitting, self.tablet = shirt, hair, girl, sitting, tablet
        H = self.H
        self.hip = H * (0.30 if sitting else 0.44)
        self.shoulder = H * (0.66 if sitting else 0.72)
        self.neck = H * (0.70 if sitting else 0.755)
        self.head_r = H * (0.15 if sitting else 0.12)
        self.head_cy = self.neck + self.head_r * 0.92
        self.arm_len = H * (0.26 if sitting else 0.31)
        self.sx = H * (0.14 if girl else 0.16)

    # regions: name -> (w, h, painter)
    def regions(self):
        H, r = self.H, self.head_r
        p = self.p
        tw = int(2 * self.sx + H * 0.02)
        th = int(self.neck - self.hip + H * 0.04)
        lw, lh = int(H * 0.085), int(self.hip + H * 0.02)
        aw, ah = int(H * 0.075), int(self.arm_len + H * 0.03)
        hs = int(2 * r + 6)
        reg = {
            p + "leg": (lw, lh, self.paint_leg),
            p + "torso": (tw, th, self.paint_torso),
            p + "arm": (aw, ah, self.paint_arm),
            p + "head": (hs, hs, self.paint_head),
            p + "hair": (int(2.3 * r), int(1.1 * r), self.paint_hair),
            p + "eye": (int(0.42 * r), int(0.42 * r), self.paint_eye),
            p + "eye_closed": (int(0.42 * r), int(0.42 * r), self.paint_eye_closed),
            p + "mouth": (int(0.62 * r), int(0.34 * r), self.paint_mouth),
            p + "mouth_open": (int(0.62 * r), int(0.42 * r), self.paint_mouth_open),
            p + "mouth_sad": (int(0.62 * r), int(0.34 * r), self.paint_mouth_sad),
            p + "blush": (int(1.5 * r), int(0.4 * r), self.paint_blush),
        }
        if self.girl:
            reg[p + "hair_back"] = (int(2.6 * r), int(2.9 * r), self.paint_hair_back)
        if self.tablet:
            reg[p + "i-pad"] = (int(H * 0.2), int(H * 0.15), self.paint_ipad)
        return reg

    def paint_leg(self, c, w, h):
        c.rect((w * 0.12, 0, w * 0.88, h - h * 0.06), darker(self.shirt, 0.45) if not self.girl else SKIN,
               radius=w * 0.3)
        c.ellipse((0, h - h * 0.09, w, h), (60, 40, 40) if not self.girl else (230, 80, 120))

    def paint_torso(self, c, w, h):
        col = self.shirt
        if self.girl:
            c.poly([(w * 0.25, 0), (w * 0.75, 0), (w, h), (0, h)], col, outline=darker(col), width=3)
            c.heart(w / 2, h * 0.35, w * 0.25, lighter(col, 0.5))
        else:
            c.rect((0, 0, w - 1, h - 1), col, outline=darker(col), width=3, radius=w * 0.2)
            c.rect((w * 0.46, h * 0.05, w * 0.54, h * 0.95), darker(col, 0.2))
            for k in range(3):
                c.circle(w / 2, h * (0.25 + k * 0.22), max(2, w * 0.025), (255, 255, 255))
        c.ellipse((w * 0.38, -h * 0.06, w * 0.62, h * 0.1), SKIN)

    def paint_arm(self, c, w, h):
        c.rect((w * 0.05, 0, w * 0.95, h * 0.55), self.shirt, outline=darker(self.shirt), width=2, radius=w * 0.45)
        c.rect((w * 0.15, h * 0.45, w * 0.85, h * 0.9), SKIN, radius=w * 0.4)
        c.circle(w / 2, h - w * 0.45, w * 0.45, SKIN)

    def paint_head(self, c, w, h):
        c.circle(w / 2, h / 2, w / 2 - 3, SKIN, outline=darker(SKIN, 0.25), width=3)
        c.circle(w * 0.08, h / 2, w * 0.08, SKIN)
        c.circle(w * 0.92, h / 2, w * 0.08, SKIN)

    def paint_hair(self, c, w, h):
        col = self.hair
        c.ellipse((w * 0.06, 0, w * 0.94, h * 1.5), col)
        if self.girl:
            c.heart(w * 0.8, h * 0.35, w * 0.16, (255, 90, 140))
        else:
            c.poly([(w * 0.3, h * 0.6), (w * 0.45, h * 0.95), (w * 0.55, h * 0.6)], col)

    def paint_hair_back(self, c, w, h):
        c.ellipse((0, 0, w, h * 0.7), self.hair)
        c.rect((w * 0.04, h * 0.35, w * 0.96, h), self.hair, radius=w * 0.2)

    def paint_eye(self, c, w, h):
        c.ellipse((1, h * 0.1, w - 1, h * 0.9), (255, 255, 255), outline=(60, 40, 40), width=2)
        c.circle(w / 2, h / 2 + 1, w * 0.24, (60, 40, 30))
        c.circle(w * 0.42, h * 0.42, w * 0.08, (255, 255, 255))

    def paint_eye_closed(self, c, w, h):
        c.arc((2, h * 0.2, w - 2, h * 0.8), 10, 170, (60, 40, 40), max(2, w * 0.1))

    def paint_mouth(self, c, w, h):
        c.arc((w * 0.1, -h * 0.9, w * 0.9, h * 0.85), 25, 155, (200, 50, 70), max(2, h * 0.2))

    def paint_mouth_open(self, c, w, h):
        c.ellipse((w * 0.2, h * 0.05, w * 0.8, h * 0.95), (170, 30, 50))
        c.ellipse((w * 0.32, h * 0.55, w * 0.68, h * 0.92), (240, 110, 120))

    def paint_mouth_sad(self, c, w, h):
        c.arc((w * 0.15, h * 0.3, w * 0.85, h * 1.9), 205, 335, (200, 50, 70), max(2, h * 0.2))

    def paint_blush(self, c, w, h):
        c.ellipse((0, 0, w * 0.25, h), (255, 140, 160, 200))
        c.ellipse((w * 0.75, 0, w, h), (255, 140, 160, 200))

    def paint_ipad(self, c, w, h):
        c.rect((0, 0, w - 1, h - 1), (60, 60, 70), radius=w * 0.08)
        c.rect((w * 0.08, h * 0.1, w * 0.92, h * 0.9), (150, 210, 250), radius=w * 0.04)
        c.heart(w / 2, h / 2, w * 0.3, (255, 100, 150))

    # skeleton structure ---------------------------------------------------
    def bones(self):
        p, H = self.p, self.H
        b = [
            (p + "body", "root", self.x0, self.hip, 0, H * 0.1),
            (p + "torso", p + "body", 0, 0, 0, self.neck - self.hip),
            (p + "head", p + "torso", 0, self.neck - self.hip, 0, self.head_r * 2),
            (p + "eye_l", p + "head", -self.head_r * 0.38, self.head_r * 0.86, 0, 1),
            (p + "eye_r", p + "head", self.head_r * 0.38, self.head_r * 0.86, 0, 1),
            (p + "mouth", p + "head", 0, self.head_r * 0.5, 0, 1),
            (p + "arm_l", p + "torso", -self.sx, self.shoulder - self.hip, 0, self.arm_len),
            (p + "arm_r", p + "torso", self.sx, self.shoulder - self.hip, -35 if self.tablet else 0, self.arm_len),
            (p + "leg_l", p + "body", -H * 0.055, 0, 0, self.hip),
            (p + "leg_r", p + "body", H * 0.055, 0, 0, self.hip),
        ]
        return b

    def slots(self):
        """(slot, bone, attachment, region, x, y, rotation, colour) in draw order."""
        p, H, r = self.p, self.H, self.head_r
        head_y = self.head_cy - self.neck
        out = []
        if self.girl:
            out.append((p + "hair_back", p + "head", p + "hair_back", p + "hair_back", 0, head_y - r * 0.6, 0, None))
        lh = self.hip + H * 0.02
        out += [
            (p + "leg_l", p + "leg_l", p + "leg", p + "leg", 0, -lh / 2 + H * 0.02, 0, None),
            (p + "leg_r", p + "leg_r", p + "leg", p + "leg", 0, -lh / 2 + H * 0.02, 0, None),
            (p + "torso", p + "torso", p + "torso", p + "torso", 0, (self.neck - self.hip) / 2, 0, None),
            (p + "arm_l", p + "arm_l", p + "arm", p + "arm", 0, -self.arm_len / 2 + H * 0.01, 0, None),
            (p + "head", p + "head", p + "head", p + "head", 0, head_y, 0, None),
            (p + "blush", p + "head", p + "blush", p + "blush", 0, head_y - r * 0.28, 0, "ffffff00"),
            (p + "eye_l", p + "eye_l", p + "eye", p + "eye", 0, 0, 0, None),
            (p + "eye_r", p + "eye_r", p + "eye", p + "eye", 0, 0, 0, None),
            (p + "mouth", p + "mouth", p + "mouth", p + "mouth", 0, 0, 0, None),
            (p + "hair", p + "head", p + "hair", p + "hair", 0, head_y + r * 0.82, 0, None),
            (p + "arm_r", p + "arm_r", p + "arm", p + "arm", 0, -self.arm_len / 2 + H * 0.01, 0, None),
        ]
        if self.tablet:
            out.append((p + "i-pad", p + "arm_r", p + "i-pad", p + "i-pad", 0, -self.arm_len * 0.95, 35, None))
        return out

    def skin_extra(self):
        """Attachments that only animations switch to: slot -> [(name, region)]."""
        p = self.p
        return {
            p + "eye_l": [(p + "eye_closed", p + "eye_closed")],
            p + "eye_r": [(p + "eye_closed", p + "eye_closed")],
            p + "mouth": [(p + "mouth_open", p + "mouth_open"), (p + "mouth_sad", p + "mouth_sad")],
        }


# --------------------------------------------------------------------------
# Animations


class Anim:
    def __init__(self, duration):
        self.duration = duration
        self.bones = {}
        self.slots = {}

    def _bone(self, bone, kind, keys):
        self.bones.setdefault(bone, {})[kind] = keys

    def rotate(self, bone, keys):
        self._bone(bone, "rotate", [{"time": round(t, 3), "angle": round(a, 2)} for t, a in keys])

    def translate(self, bone, keys):
        self._bone(bone, "translate", [{"time": round(t, 3), "x": round(x, 2), "y": round(y, 2)} for t, x, y in keys])

    def scale(self, bone, keys):
        self._bone(bone, "scale", [{"time": round(t, 3), "x": round(x, 3), "y": round(y, 3)} for t, x, y in keys])

    def attachment(self, slot, keys):
        self.slots.setdefault(slot, {})["attachment"] = [{"time": round(t, 3), "name": n} for t, n in keys]

    def color(self, slot, keys):
        self.slots.setdefault(slot, {})["color"] = [{"time": round(t, 3), "color": c} for t, c in keys]

    def to_json(self):
        out = {}
        if self.slots:
            out["slots"] = self.slots
        if self.bones:
            out["bones"] = self.bones
        return out


def _wave(d, n, amp):
    """n+1 keys from 0 to d alternating +amp / -amp, ending at 0."""
    keys = [(0.0, 0.0)]
    for i in range(1, n):
        keys.append((d * i / n, amp if i % 2 else -amp))
    keys.append((d, 0.0))
    return keys


def _blink(a, f, at):
    p = f.p
    for s in ("eye_l", "eye_r"):
        a.attachment(p + s, [(0, p + "eye"), (at, p + "eye_closed"), (at + 0.12, p + "eye"),
                             (a.duration, p + "eye")])


def _mouth(a, f, keys):
    a.attachment(f.p + "mouth", [(t, f.p + n) for t, n in keys])


def _blush(a, f, on_from, on_to):
    a.color(f.p + "blush", [(0, "ffffff00"), (on_from, "ffffffff"), (on_to, "ffffffff"),
                            (a.duration, "ffffff00")])


def _base(a, f):
    """Breathing and a slow head sway, so every animation moves the body."""
    d, p = a.duration, f.p
    a.scale(p + "torso", [(0, 1, 1), (d / 2, 1.0, 1.025), (d, 1, 1)])
    a.rotate(p + "head", _wave(d, 2, 2.5))


def anim_for(f, name, a=None):
    """Adds figure f's timelines for animation `name` to `a` (made if None)."""
    base = name[:-3] if name.endswith("_EB") else name
    eb = name.endswith("_EB")
    dur = {"Idle": 2.0, "Happy": 1.5, "Laugh": 1.6, "Sad": 1.8, "Left": 1.2, "Right": 1.2, "Lookaround": 2.4,
           "Thiking": 2.0, "Watch_in_tab": 2.5, "Idle_Smile": 1.6, "Random": 2.0, "Lipasing": 0.8,
           "Happy_Idle": 2.0, "Tap": 1.2, "Tap2": 1.4}[base]
    if a is None:
        a = Anim(dur)
    d, p, H = a.duration, f.p, f.H
    tab = -35 if f.tablet else 0
    _base(a, f)
    if base == "Idle":
        a.rotate(p + "arm_l", _wave(d, 2, 3))
        a.rotate(p + "arm_r", [(t, tab + v) for t, v in _wave(d, 2, -3)])
        _mouth(a, f, [(0, "mouth")])
    elif base == "Happy":
        # Hands up, swung across the chest: the arms stay within the
        # shoulders' width, so the figure's box does not grow sideways.
        a.translate(p + "body", [(0, 0, 0), (0.3, 0, H * 0.04), (0.6, 0, 0), (0.9, 0, H * 0.04), (1.2, 0, 0),
                                 (d, 0, 0)])
        a.rotate(p + "arm_l", [(0, 0), (0.3, 170), (0.6, 150), (0.9, 170), (1.2, 150), (d, 0)])
        a.rotate(p + "arm_r", [(0, tab), (0.3, -170), (0.6, -150), (0.9, -170), (1.2, -150), (d, tab)])
        _mouth(a, f, [(0, "mouth"), (0.1, "mouth_open"), (1.3, "mouth")])
        _blush(a, f, 0.2, 1.2)
    elif base == "Laugh":
        a.rotate(p + "head", _wave(d, 8, 7))
        a.translate(p + "torso", [(i * d / 8, 0, (H * 0.012 if i % 2 else 0)) for i in range(9)])
        # hands to the belly
        a.rotate(p + "arm_l", [(0, 0), (0.3, 12), (1.3, 12), (d, 0)])
        a.rotate(p + "arm_r", [(0, tab), (0.3, tab - 12), (1.3, tab - 12), (d, tab)])
        _mouth(a, f, [(0, "mouth_open"), (1.5, "mouth")])
        _blush(a, f, 0.2, 1.4)
    elif base == "Sad":
        a.rotate(p + "head", [(0, 0), (0.4, -9), (1.4, -9), (d, 0)])
        a.translate(p + "head", [(0, 0, 0), (0.4, 0, -H * 0.012), (1.4, 0, -H * 0.012), (d, 0, 0)])
        a.rotate(p + "arm_l", [(0, 0), (0.4, 6), (1.4, 6), (d, 0)])
        a.rotate(p + "arm_r", [(0, tab), (0.4, tab - 6), (1.4, tab - 6), (d, tab)])
        _mouth(a, f, [(0, "mouth_sad"), (1.7, "mouth")])
        a.color(p + "torso", [(0, "ffffffff"), (0.4, "c0ccffff"), (1.4, "c0ccffff"), (d, "ffffffff")])
    elif base in ("Left", "Right"):
        s = 1 if base == "Left" else -1
        a.rotate(p + "head", [(0, 0), (0.3, s * 12), (0.9, s * 12), (d, 0)])
        for e in ("eye_l", "eye_r"):
            a.translate(p + e, [(0, 0, 0), (0.3, -s * f.head_r * 0.12, 0), (0.9, -s * f.head_r * 0.12, 0), (d, 0, 0)])
        _mouth(a, f, [(0, "mouth")])
    elif base == "Lookaround":
        a.rotate(p + "head", [(0, 0), (0.5, 12), (1.0, 12), (1.4, -12), (1.9, -12), (d, 0)])
        for e in ("eye_l", "eye_r"):
            a.translate(p + e, [(0, 0, 0), (0.5, -f.head_r * 0.12, 0), (1.0, -f.head_r * 0.12, 0),
                                (1.4, f.head_r * 0.12, 0), (1.9, f.head_r * 0.12, 0), (d, 0, 0)])
        _mouth(a, f, [(0, "mouth")])
    elif base == "Thiking":
        a.rotate(p + "arm_r", [(0, tab), (0.4, -105), (1.6, -105), (d, tab)])
        a.rotate(p + "head", [(0, 0), (0.4, 8), (1.6, 8), (d, 0)])
        for e in ("eye_l", "eye_r"):
            a.translate(p + e, [(0, 0, 0), (0.4, 0, f.head_r * 0.1), (1.6, 0, f.head_r * 0.1), (d, 0, 0)])
        _mouth(a, f, [(0, "mouth"), (0.4, "mouth_sad"), (1.6, "mouth")])
    elif base == "Watch_in_tab":
        a.rotate(p + "arm_r", [(0, tab), (0.4, tab - 20), (2.1, tab - 20), (d, tab)])
        a.rotate(p + "head", [(0, 0), (0.4, -7), (2.1, -7), (d, 0)])
        for e in ("eye_l", "eye_r"):
            a.translate(p + e, [(0, 0, 0), (0.4, f.head_r * 0.05, -f.head_r * 0.1),
                                (2.1, f.head_r * 0.05, -f.head_r * 0.1), (d, 0, 0)])
        _mouth(a, f, [(0, "mouth"), (1.0, "mouth_open"), (1.3, "mouth")])
    elif base == "Idle_Smile" or base == "Happy_Idle":
        if base == "Happy_Idle":  # the couple sway; a boy keeps his width
            a.rotate(p + "torso", _wave(d, 2, 3))
        _mouth(a, f, [(0, "mouth"), (0.3, "mouth_open"), (d - 0.3, "mouth")])
        _blush(a, f, 0.3, d - 0.3)
    elif base == "Random":
        # a hop with the head wagging (the body does not swing sideways)
        a.rotate(p + "head", [(0, 0), (0.5, 8), (1.0, -8), (1.5, 8), (d, 0)])
        a.translate(p + "body", [(0, 0, 0), (0.25, 0, H * 0.03), (0.5, 0, 0), (1.25, 0, H * 0.03), (1.5, 0, 0),
                                 (d, 0, 0)])
        a.scale(p + "head", [(0, 1, 1), (1.0, 1.1, 1.1), (d, 1, 1)])
        _mouth(a, f, [(0, "mouth_open"), (1.8, "mouth")])
    elif base == "Lipasing":
        _mouth(a, f, [(round(i * 0.1, 1), "mouth_open" if i % 2 == 0 else "mouth") for i in range(8)] +
               [(d, "mouth")])
        a.translate(p + "head", [(0, 0, 0), (0.4, 0, H * 0.004), (d, 0, 0)])
    elif base == "Tap":
        a.translate(p + "body", [(0, 0, 0), (0.3, 0, H * 0.12), (0.6, 0, 0), (0.8, 0, H * 0.05), (1.0, 0, 0),
                                 (d, 0, 0)])
        a.rotate(p + "arm_l", [(0, 0), (0.3, -160), (0.7, -160), (d, 0)])
        a.rotate(p + "arm_r", [(0, 0), (0.3, 160), (0.7, 160), (d, 0)])
        _mouth(a, f, [(0, "mouth_open"), (1.0, "mouth")])
        _blush(a, f, 0.2, 1.0)
    elif base == "Tap2":
        a.rotate(p + "body", [(0, 0), (0.35, 12), (0.7, -12), (1.05, 12), (d, 0)])
        a.scale(p + "body", [(0, 1, 1), (0.7, 1.08, 0.95), (d, 1, 1)])
        _mouth(a, f, [(0, "mouth_open"), (1.2, "mouth")])
        _blush(a, f, 0.2, 1.2)
    if eb:
        _blink(a, f, round(d * 0.55, 2))
    return a


def skeleton_json(stem, figures, regions):
    names = COUPLE_ANIMS if len(figures) > 1 else (GIRL_ANIMS if figures[0].girl else BOY_ANIMS)
    bones = [{"name": "root"}]
    for f in figures:
        for name, parent, x, y, rot, length in f.bones():
            b = {"name": name, "parent": parent, "length": round(length, 2), "x": round(x, 2), "y": round(y, 2)}
            if rot:
                b["rotation"] = rot
            bones.append(b)
    slots, skin = [], {}
    for f in figures:
        extra = f.skin_extra()
        for slot, bone, att, region, x, y, rot, colour in f.slots():
            s = {"name": slot, "bone": bone, "attachment": att}
            if colour:
                s["color"] = colour
            slots.append(s)
            w, h, _ = regions[region]
            entry = {"x": round(x, 2), "y": round(y, 2), "width": w, "height": h}
            if rot:
                entry["rotation"] = rot
            skin[slot] = {att: entry}
            for att2, region2 in extra.get(slot, []):
                w2, h2, _ = regions[region2]
                skin[slot][att2] = {"x": round(x, 2), "y": round(y, 2), "width": w2, "height": h2}
    anims = {}
    for name in names:
        a = None
        for f in figures:
            a = anim_for(f, name, a)
        anims[name] = a.to_json()
    top = max(f.H for f in figures)
    width = max(abs(f.x0) + f.H * 0.4 for f in figures) * 2
    doc = {
        "skeleton": {"hash": "placeholder-" + stem.replace(" ", "_"), "spine": "3.7.94",
                     "width": round(width, 2), "height": top, "images": "./images/"},
        "bones": bones,
        "slots": slots,
        "skins": {"default": skin},
        "animations": anims,
    }
    return (json.dumps(doc, indent=1, ensure_ascii=False) + "\n").encode("utf-8")


def pack_regions(regions, page_w=1024, pad=2):
    """Shelf packing, tallest first; returns name -> (x, y) and the page size."""
    order = sorted(regions, key=lambda n: (-regions[n][1], n))
    x = y = shelf_h = 0
    pos = {}
    for n in order:
        w, h, _ = regions[n]
        if x + w + pad > page_w:
            x, y, shelf_h = 0, y + shelf_h + pad, 0
        pos[n] = (x + pad, y + pad)
        x += w + pad
        shelf_h = max(shelf_h, h + pad)
    page_h = 64
    while page_h < y + shelf_h + pad:
        page_h *= 2
    return pos, (page_w, page_h)


def build(stem):
    from PIL import Image
    figures = [Figure(*spec) for spec in CHARACTERS[stem]]
    regions = {}
    for f in figures:
        regions.update(f.regions())
    pos, (pw, ph) = pack_regions(regions)
    page = Image.new("RGBA", (pw, ph), (0, 0, 0, 0))
    atlas = ["", stem + ".png", "size: %d,%d" % (pw, ph), "format: RGBA8888", "filter: Linear,Linear",
             "repeat: none"]
    for name in sorted(regions):
        w, h, painter = regions[name]
        c = Canvas(w, h)
        painter(c, w, h)
        page.alpha_composite(c.done(), pos[name])
        x, y = pos[name]
        atlas += [name, "  rotate: false", "  xy: %d, %d" % (x, y), "  size: %d, %d" % (w, h),
                  "  orig: %d, %d" % (w, h), "  offset: 0, 0", "  index: -1"]
    buf = io.BytesIO()
    page.save(buf, "PNG", compress_level=6)
    return [(stem + ".json", skeleton_json(stem, figures, regions)),
            (stem + ".atlas", ("\n".join(atlas) + "\n").encode("utf-8")),
            (stem + ".png", buf.getvalue())]


def build_all(pool):
    out = []
    for files in pool.map(build, sorted(CHARACTERS)):
        out += files
    return out
