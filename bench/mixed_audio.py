"""Reads the demo's mixed sound (16-bit stereo at 44100 Hz, as SDL's disk
driver writes it) against its trace: how many samples sit at full scale,
and, for every voice line, how far it stands above the music under it.

    python3 bench/mixed_audio.py MIX.raw TRACE.jsonl CONTENT_DIR

Every sound the trace says was started is found in the mix by its own
waveform (the pack's file, taken to the mix's rate), near where the
program's pacing puts it. Over each voice line the mix is then split, by
least squares, into the sounds that play there (the line itself, and any
effect or other line that overlaps it) and what is left: the music under
the line. The line's level is its own part's, the music's what is left,
both over the 20 ms windows in which the line sounds (its pauses left out,
as the pack's loudness plan measures it). What is left also holds what the
split could not take out (the mixer's resampling, the limiter), so the
figure errs on the music's side.

Exit status 1 when a sample sits at full scale, a voice line stands less
than 6 dB above the music under it, or a voice line is not found.
"""
import json
import math
import os
import sys
import wave

import numpy as np

RATE = 44100
STEP = 1 / 60  # the program's frame
WINDOW = 882  # 20 ms
SOUNDING = 10 ** (-45 / 20)  # a window of the line's own file louder than this sounds
MARGIN_DB = 6.0
# The sounds of the pack that are no voice line.
MUSIC = {"main screen.mp3", "level screen.mp3"}
EFFECTS = {"Other button.mp3", "otherbutton.mp3", "Tap Button.mp3", "Up-Down Arrow Tap.mp3", "Sparkle 1.mp3",
           "Sparkle 2.mp3", "Sparkle 3.mp3", "Sparkle 4.mp3", "Thinking pop up.mp3", "pop up Window open.mp3",
           "pop up Window close.mp3", "Right-Wrong Sign popUp.mp3", "Camera Click.mp3", "Drawing Sketch.mp3",
           "Tap.mp3", "Tap2.mp3"}
# How far from where the pacing puts it a sound is looked for: a little,
# and more the longer since the last sound found (a busy machine puts the
# program behind the sound); the first one further (the device opens
# before the first frame).
SEARCH, DRIFT, MAX_SEARCH, FIRST_SEARCH = 0.1, 0.25, 10.0, 8.0
# A waveform found with less likeness than this is not taken as found
# (sounds over one another are less like each alone).
FOUND = 0.2
# What a stop leaves uncertain: the mixer takes it at its next buffer.
STOP_SLACK = int(0.05 * RATE)


def db(v):
    return 20 * math.log10(v) if v > 0 else float("-inf")


def read_wave(path, cache={}):
    """The file as float samples at the mix's rate (band-limited)."""
    if path not in cache:
        with wave.open(path) as w:
            rate, ch = w.getframerate(), w.getnchannels()
            x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768
        if ch > 1:
            x = x.reshape(-1, ch).mean(axis=1)
        if rate != RATE and len(x):
            n = int(round(len(x) * RATE / rate))
            spectrum = np.fft.rfft(x)
            out = np.zeros(n // 2 + 1, dtype=complex)
            k = min(len(spectrum), len(out))
            out[:k] = spectrum[:k]
            x = np.fft.irfft(out, n) * (n / len(x))
        cache[path] = x
    return cache[path]


def pacing(events):
    """Game time to the program's wall time: each frame is due 1/60 s after
    the last; one that comes early waits, one more than 0.25 s late lets the
    time it lost go (a "slow" event says how long a frame took)."""
    slow = {round(e["t"] / STEP): e["ms"] / 1000 for e in events if e.get("ev") == "slow"}
    end = max((e["t"] for e in events), default=0)
    walls, now, due = [], 0.0, 0.0
    for k in range(int(end / STEP) + 2):
        walls.append(now)
        now += slow.get(k, 0.0)
        due += STEP
        if due > now:
            now = due
        elif now - due > 0.25:
            due = now

    def wall(t):
        return walls[min(len(walls) - 1, max(0, round(t / STEP)))]
    return wall


def locate(mono, template, at, search):
    """Where `template` starts in `mono` near sample `at`, and how alike
    (normalised correlation, 0 to 1)."""
    a = max(0, int(at - search * RATE))
    b = min(len(mono), int(at + search * RATE) + len(template))
    seg = mono[a:b]
    if len(seg) < len(template) or not len(template):
        return None, 0.0
    n = 1 << int(math.ceil(math.log2(len(seg) + len(template))))
    corr = np.fft.irfft(np.fft.rfft(seg, n) * np.conj(np.fft.rfft(template, n)), n)[:len(seg) - len(template) + 1]
    energy = np.concatenate(([0.0], np.cumsum(seg * seg)))
    local = energy[len(template):] - energy[:len(seg) - len(template) + 1]
    norm = np.sqrt(np.maximum(local, 1e-12) * float(np.dot(template, template)))
    likeness = corr / norm
    k = int(np.argmax(likeness))
    return a + k, float(likeness[k])


def sounds_of(events, content):
    """Every sound the trace started that is heard: file, game time, scene,
    and its length in game seconds (up to a stop of it)."""
    out, by_id = [], {}
    effects_on = True
    for e in events:
        ev = e.get("ev")
        if ev == "volume" and e.get("channel") == "effects":
            effects_on = e["value"] > 0
        elif ev == "sound" and e.get("id"):
            path = os.path.join(content, e["file"])
            if not os.path.exists(path):
                continue
            s = {"file": e["file"], "t": e["t"], "scene": e.get("scene", ""), "path": path, "stop": None,
                 "heard": effects_on, "voice": e["file"] not in EFFECTS and e["file"] not in MUSIC}
            out.append(s)
            by_id[e["id"]] = s
        elif ev == "stop" and e.get("id") in by_id:
            by_id.pop(e["id"])["stop"] = e["t"]
        elif ev in ("stopAll", "pauseAll"):
            for s in by_id.values():
                if s["stop"] is None:
                    s["stop"] = e["t"]
            by_id.clear()
    return out


def main(mix_path, trace_path, content):
    raw = np.fromfile(mix_path, dtype="<i2")
    raw = raw[:len(raw) // 2 * 2]
    clipped = int(np.count_nonzero((raw >= 32767) | (raw <= -32767)))
    mono = raw.reshape(-1, 2).astype(np.float64).mean(axis=1) / 32768
    events = [json.loads(line) for line in open(trace_path)]
    wall = pacing(events)
    print("mixed: %.1f s, %d samples, %d at full scale (%.3f %%), peak %.1f dBFS" % (
        len(mono) / RATE, len(raw), clipped, 100.0 * clipped / max(1, len(raw)),
        db(np.abs(raw).max() / 32768 if len(raw) else 0)))

    # Find every heard sound: the voice lines first (long and like nothing
    # else), each near where the last one found puts it; then the effects,
    # each near where the line found closest to it in time puts it.
    # (A sound stopped in the frame that started it never sounds.)
    sounds = [s for s in sounds_of(events, content)
              if s["heard"] and (s["stop"] is None or s["stop"] - s["t"] > STEP / 2)]

    def find(s, anchor):
        full = read_wave(s["path"])
        length = len(full)
        if s["stop"] is not None:
            length = min(length, int(round((wall(s["stop"]) - wall(s["t"])) * RATE)))
        s["length"], s["cut"] = max(0, length), length < len(full)
        if anchor is None:
            at, search = wall(s["t"]) * RATE, FIRST_SEARCH
        else:
            at = anchor["start"] + (wall(s["t"]) - wall(anchor["t"])) * RATE
            search = min(MAX_SEARCH, SEARCH + DRIFT * abs(s["t"] - anchor["t"]))
        start, s["likeness"] = locate(mono, full[:s["length"]], at, search)
        s["start"] = start if start is not None and s["likeness"] >= FOUND else None

    anchor = None
    for s in sounds:
        if s["voice"]:
            find(s, anchor)
            anchor = s if s["start"] is not None else anchor
    anchors = [s for s in sounds if s["voice"] and s["start"] is not None]
    for s in sounds:
        if not s["voice"]:
            find(s, min(anchors, key=lambda a: abs(a["t"] - s["t"]), default=None))

    found = [s for s in sounds if s["start"] is not None]
    worst, lines, missing, unmeasured = None, 0, [], []
    print("voice line over the music under it (game time, scene, line):")
    for s in sounds:
        if not s["voice"]:
            continue
        if s["start"] is None:
            missing.append(s)
            print("  %7.2f s  %-24s not found (likeness %.2f)  %s" % (s["t"], s["scene"], s["likeness"], s["file"]))
            continue
        a, b = s["start"], s["start"] + s["length"] - (STOP_SLACK if s["cut"] else 0)
        if b - a < WINDOW:
            unmeasured.append(s)
            print("  %7.2f s  %-24s stopped after %.2f s: too short to measure  %s" % (
                s["t"], s["scene"], s["length"] / RATE, s["file"]))
            continue
        # The sounds playing over the line, each where it was found.
        over = [o for o in found if o["start"] < b and o["start"] + o["length"] > a]
        columns = []
        for o in over:
            col = np.zeros(b - a)
            w = read_wave(o["path"])[:o["length"]]
            lo, hi = max(a, o["start"]), min(b, o["start"] + len(w))
            if hi > lo:
                col[lo - a:hi - a] = w[lo - o["start"]:hi - o["start"]]
            columns.append(col)
        A = np.stack(columns, axis=1)
        y = mono[a:b]
        gains = np.linalg.lstsq(A, y, rcond=None)[0]
        rest = y - A @ gains
        own = A[:, over.index(s)]
        voice = own * gains[over.index(s)]
        n = (b - a) // WINDOW * WINDOW
        sounding = np.sqrt((own[:n] ** 2).reshape(-1, WINDOW).mean(axis=1)) > SOUNDING
        # Where a sound that was not found may play, the rest is not music
        # alone: left out.
        for o in sounds:
            if o["start"] is not None or o is s:
                continue
            at = s["start"] + (wall(o["t"]) - wall(s["t"])) * RATE
            lo = int((at - 0.1 * RATE - a) // WINDOW)
            hi = int((at + len(read_wave(o["path"])) + 0.1 * RATE - a) // WINDOW) + 1
            sounding[max(0, lo):max(0, min(len(sounding), hi))] = False
        if not sounding.any():
            unmeasured.append(s)
            print("  %7.2f s  %-24s under sounds not found: not measured  %s" % (s["t"], s["scene"], s["file"]))
            continue
        pick = np.repeat(sounding, WINDOW)
        v = math.sqrt(float(np.mean(voice[:n][pick] ** 2)))
        m = math.sqrt(float(np.mean(rest[:n][pick] ** 2)))
        above = db(v) - db(m) if m > 0 else float("inf")
        lines += 1
        if worst is None or above < worst[0]:
            worst = (above, s)
        print("  %7.2f s  %-24s voice %6.1f dBFS, under it %6.1f dBFS: %+5.1f dB over %4.1f s, %d other sounds"
              " taken out (the mix's %.2f s)  %s" % (s["t"], s["scene"], db(v), db(m), above, pick.sum() / RATE,
                                                   len(over) - 1, a / RATE, s["file"]))
    print("sounds found in the mix: %d of %d" % (len(found), len(sounds)))
    print("voice lines heard: %d, measured: %d, too short or covered: %d, not found: %d" % (
        lines + len(unmeasured) + len(missing), lines, len(unmeasured), len(missing)))
    if worst:
        print("voice lines measured: %d; the lowest stands %.1f dB above the music under it (%s at %.2f s, %s)" %
              (lines, worst[0], worst[1]["file"], worst[1]["t"], worst[1]["scene"]))
    ok = clipped == 0 and not missing and worst is not None and worst[0] >= MARGIN_DB
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
