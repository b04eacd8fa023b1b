"""Reads the demo's mixed sound (16-bit stereo at 44100 Hz, as SDL's disk
driver writes it) against its trace: how many samples sit at full scale,
and, for every voice line, how far it stands above the music under it (the
level of the mix while it speaks against the music alone just before it).

    python3 bench/mixed_audio.py MIX.raw TRACE.jsonl CONTENT_DIR
"""
import json
import math
import os
import struct
import sys
import wave

RATE, CHANNELS = 44100, 2
# The sounds of the pack that are no voice line.
MUSIC = {"main screen.mp3", "level screen.mp3"}
EFFECTS = {"Other button.mp3", "otherbutton.mp3", "Tap Button.mp3", "Up-Down Arrow Tap.mp3", "Sparkle 1.mp3",
           "Sparkle 2.mp3", "Sparkle 3.mp3", "Sparkle 4.mp3", "Thinking pop up.mp3", "pop up Window open.mp3",
           "pop up Window close.mp3", "Right-Wrong Sign popUp.mp3", "Camera Click.mp3", "Drawing Sketch.mp3",
           "Tap.mp3", "Tap2.mp3"}


def power(frames, a, b):
    a, b = max(0, a), min(len(frames), b)
    if b <= a:
        return 0.0
    return sum(v * v for v in frames[a:b]) / (b - a)


def main(mix_path, trace_path, content):
    raw = open(mix_path, "rb").read()
    n = len(raw) // 2
    samples = struct.unpack("<%dh" % n, raw[:n * 2])
    clipped = sum(1 for v in samples if v >= 32767 or v <= -32767)
    # Mono frames (the mean of the two channels), as shares of full scale.
    frames = [(samples[i] + samples[i + 1]) / 65534 for i in range(0, n - 1, 2)]
    events = [json.loads(line) for line in open(trace_path)]
    sounds = [e for e in events if e.get("ev") == "sound"]
    music = [e for e in events if e.get("ev") == "music"]
    # The sound file runs in wall time from the device's opening, the trace
    # in game time: a frame that took longer than its 1/60 s (a "slow"
    # event) put the game behind the sound by the difference. Lined up on
    # the music's first note.
    # The program's pacing, replayed: each frame is due 1/60 s after the
    # last; one that comes early waits, one more than 0.25 s late lets the
    # time it lost go.
    step = 1 / 60
    slow = {round(e["t"] / step): e["ms"] / 1000 for e in events if e.get("ev") == "slow"}
    end = max((e["t"] for e in events), default=0)
    walls, now, due = [], 0.0, 0.0
    for k in range(int(end / step) + 2):
        walls.append(now)
        now += slow.get(k, 0.0)
        due += step
        if due > now:
            now = due
        elif now - due > 0.25:
            due = now

    def wall(t):
        return walls[min(len(walls) - 1, max(0, round(t / step)))]

    onset = next((i for i, v in enumerate(frames) if abs(v) > 0.002), 0) / RATE
    offset = onset - (wall(music[0]["t"]) if music else 0)
    print("mixed: %.1f s, %d samples, %d at full scale (%.3f %%)" % (len(frames) / RATE, n, clipped,
                                                                    100.0 * clipped / max(1, n)))
    starts = sorted(e["t"] for e in sounds)
    worst, lines = None, 0
    for e in sounds:
        name = e["file"]
        if name in EFFECTS or name in MUSIC or not e.get("id"):
            continue
        path = os.path.join(content, name)
        if not os.path.exists(path):
            continue
        with wave.open(path) as w:
            seconds = w.getnframes() / w.getframerate()
        t = wall(e["t"]) + offset
        # The music alone: the half second before the line, when no other
        # sound started in the second before it.
        if any(e["t"] - 1.0 < s < e["t"] for s in starts):
            continue
        under = power(frames, int((t - 0.5) * RATE), int(t * RATE))
        over = power(frames, int(t * RATE), int((t + seconds) * RATE))
        if under <= 0 or over <= under:
            above = float("-inf") if over <= under else float("inf")
        else:
            above = 10 * math.log10((over - under) / under)
        lines += 1
        if worst is None or above < worst[0]:
            worst = (above, name, e["t"])
        print("  %6.2f s  %+6.1f dB  %s" % (e["t"], above, name))
    if worst:
        print("voice lines measured: %d; the lowest stands %.1f dB above the music (%s at %.2f s)" %
              (lines, worst[0], worst[1], worst[2]))


if __name__ == "__main__":
    main(*sys.argv[1:4])
