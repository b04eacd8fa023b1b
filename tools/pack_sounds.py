"""Placeholder sounds, all written as WAV data whatever their extension.

Voice lines are spoken with espeak-ng (see speak.py) when it is installed
(a short tone otherwise); lines whose lip-sync length the game fixes are
fitted to that length. Effects and the two music loops are synthesised here.
"""
import io
import math
import os
import random
import struct
import subprocess
import sys
import wave

import speak

RATE = 22050

GIRL, NARRATOR = ("en+f3", 62), ("en+f2", 58)
WILLION, DAVID, JACK = ("en+m3", 48), ("en+m1", 36), ("en+m7", 60)
NAMES = {"willion": WILLION, "david": DAVID, "jack": JACK}

# file -> (spoken text, voice, length in seconds or None for the natural length)
VOICES = {
    "Valentine's day is about.mp3": ("Valentine's day is about to come and I'm still single! Let's see if I can "
                                     "find someone interesting in my inbox.", GIRL, 7.09),
    "Let me give them a chance.mp3": ("Let me give them a chance. I will go out with the best one.", GIRL, 3.18),
    "I wanna win her heart, is there any way.mp3": ("I wanna win her heart. Is there any way?", WILLION, 3.0),
    "I have the best dressing sense.mp3": ("I have the best dressing sense and smile. Maybe there is a chance.",
                                           DAVID, 4.0),
    "oh she said yes its crazy  what to do.mp3": ("Oh! She said yes! It's crazy, what to do?", JACK, 3.1),
    "let me visit her facebook page.mp3": ("Let me visit her facebook page and find out everything about her.",
                                           NARRATOR, 3.6),
    "scroll down to read  more.mp3": ("Scroll down to read more.", NARRATOR, None),
    "Let me choose a beautiful dress for her.mp3": ("Let me choose a beautiful dress for her!", WILLION, 2.37),
    "Please choose a size.mp3": ("Please choose a size!", WILLION, 1.64),
    "which bag will match with the dress.mp3": ("Which bag will match with the dress? Please help me choose one!",
                                                WILLION, 3.83),
    "Each and every girl loves chocolate.mp3": ("Each and every girl loves chocolate. So I'm gonna gift her a box "
                                                "full of chocolate.", DAVID, 5.21),
    "Please help me to choose the right one.mp3": ("Please help me to choose the right one!", DAVID, 2.35),
    "i need to choose valentine card.mp3": ("I need to choose a valentine card too. Which one should I go for?",
                                            DAVID, 4.46),
    "i don't want to buy her anything..i will draw.mp3": ("I don't want to buy her anything. I will draw her "
                                                          "portrait. She will definitely like it.", JACK, 4.87),
    "How should i draw her_ Please choose a portrait.mp3": ("How should I draw her? Please choose a portrait!",
                                                            JACK, 3.1),
    "help me choose a nice frame.mp3": ("Help me choose a nice frame!", JACK, 1.67),
    "let me wrap my gift..please help me choose a .mp3": ("Let me wrap my gift! Please help me choose a wrapping "
                                                          "paper!", JACK, 3.54),
    "tap on pencil to draw the sketch.mp3": ("Tap on the pencil to draw the sketch.", JACK, None),
    "All the presents were really.mp3": ("Hmm. All the presents were really amazing, but I have to select someone. "
                                         "So let one of them go.", GIRL, None),
    "willion sorry but you are not my types.mp3": ("Willion, sorry! But you are not my type!", GIRL, None),
    "i'm so sorry david...but you don't know me  at all.mp3": ("I'm so sorry David, but you don't know me at all.",
                                                               GIRL, None),
    "jack sorry but you are not my types.mp3": ("Jack, sorry! But you are not my type!", GIRL, None),
    "she is definitely gona select me.mp3": ("She is definitely gonna select me.", WILLION, 2.24),
    "the one who knows me better will win my heart!.mp3": ("The one who knows me better will win my heart!",
                                                           GIRL, None),
    "it was very tough, but i have chosen one.mp3": ("It was very tough, but I have chosen one.", GIRL, 3.3),
    "willion.mp3": ("Willion!", GIRL, None),
    "david.mp3": ("David!", GIRL, None),
    "jack.mp3": ("Jack!", GIRL, None),
    "Great ...i would have chosen myself too.mp3": ("Great! I would have chosen myself too!", WILLION, 3.0),
    "hey thank you for choosing me.mp3": ("Hey! Thank you for choosing me!", DAVID, 3.0),
    "hey thanks for chooseing me.mp3": ("Hey! Thanks for choosing me!", JACK, 3.0),
    "lets create some beautiful memories.mp3": ("Let's create some beautiful memories!", GIRL, 3.67),
    "lovrelle.mp3": ("Lovrelle!", NARRATOR, None),
    "Pick a nice top.mp3": ("Pick a nice top!", NARRATOR, None),
    "choose a great bottom.mp3": ("Choose a great bottom!", NARRATOR, None),
    "pick a gorgeous dress.mp3": ("Pick a gorgeous dress!", NARRATOR, None),
    "wonderful.mp3": ("Wonderful!", NARRATOR, None),
    "perfect.mp3": ("Perfect!", NARRATOR, None),
    "great job.mp3": ("Great job!", NARRATOR, None),
    "Awesome.mp3": ("Awesome!", NARRATOR, None),
    "Good.mp3": ("Good!", NARRATOR, None),
    "Great.mp3": ("Great!", NARRATOR, None),
    "Nice.mp3": ("Nice!", NARRATOR, None),
    "Lovely.mp3": ("Lovely!", NARRATOR, None),
    "Boy 1_Happy.mp3": ("Yay!", WILLION, None),
    "Boy 1_Laugh.mp3": ("Ha ha ha!", WILLION, None),
    "Boy 1_Sad.mp3": ("Oh no.", WILLION, None),
    "Boy 1_Random.mp3": ("La la la!", WILLION, None),
    "Boy 3_Happy.mp3": ("Yay!", DAVID, None),
    "Boy 3_Laugh.mp3": ("Ha ha ha!", DAVID, None),
    "Boy 2_Happy.mp3": ("Yay!", JACK, None),
    "Boy 2_laugh.mp3": ("Ha ha ha!", JACK, None),
}

QUESTIONS = [
    (", please  tell me how many sisters do i have_.mp3", "%s, please tell me how many sisters do I have?"),
    (", which is my favourite movie _.mp3", "%s, which is my favourite movie?"),
    (" whats my hometown name.mp3", "%s, what's my hometown name?"),
    (", what's my dream job_.mp3", "%s, what's my dream job?"),
    (", name my favourite perfume.mp3", "%s, name my favourite perfume."),
    (", what's my pet name_.mp3", "%s, what's my pet's name?"),
]
for _suffix, _text in QUESTIONS:
    for _name in NAMES:
        VOICES[_name + _suffix] = (_text % _name.capitalize(), GIRL, None)


# --------------------------------------------------------------------------
# Synthesis


def wav_bytes(samples):
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))
    return buf.getvalue()


def tone(freq, dur, amp=0.5, shape="sine", attack=0.005, release=0.05, freq_end=None):
    n = int(dur * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if freq_end is None else freq + (freq_end - freq) * (i / max(1, n - 1))
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            v = math.sin(phase)
        elif shape == "square":
            v = 0.6 if math.sin(phase) >= 0 else -0.6
        else:  # triangle
            v = 2 / math.pi * math.asin(math.sin(phase))
        env = min(1.0, t / attack if attack else 1.0, (dur - t) / release if release else 1.0)
        out.append(v * amp * max(0.0, env))
    return out


def noise(dur, amp, seed, lowpass=0.3):
    r = random.Random(seed)
    out, prev = [], 0.0
    n = int(dur * RATE)
    for i in range(n):
        prev = prev + lowpass * (r.uniform(-1, 1) - prev)
        t = i / RATE
        out.append(prev * amp * min(1.0, t / 0.01, (dur - t) / 0.05))
    return out


def seq(*parts):
    out = []
    for p in parts:
        out += p
    return out


def silence(dur):
    return [0.0] * int(dur * RATE)


def mixdown(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def chime(notes, step, dur, amp=0.35):
    tracks = []
    for k, f in enumerate(notes):
        tracks.append(silence(k * step) + tone(f, dur, amp, release=dur * 0.8))
    return mixdown(*tracks)


NOTE = {n: 440 * 2 ** ((i - 9) / 12) for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A",
                                                              "A#", "B"])}


def note(name, octave):
    return NOTE[name] * 2 ** (octave - 4)


def music(melody, bass, beat):
    """A seamless loop: melody and bass lines of (note, octave, beats)."""
    def line(notes, amp, shape):
        out = []
        for n, o, b in notes:
            d = b * beat
            out += silence(d) if n is None else tone(note(n, o), d, amp, shape, release=min(0.08, d / 3))
        return out
    m = line(melody, 0.28, "triangle")
    bs = line(bass, 0.18, "sine")
    return mixdown(m, bs)


EFFECTS = {
    "Other button.mp3": lambda: tone(660, 0.12, 0.5, "triangle", freq_end=880),
    "otherbutton.mp3": lambda: tone(660, 0.12, 0.5, "triangle", freq_end=880),
    "Tap Button.mp3": lambda: seq(tone(880, 0.06, 0.5, "square"), tone(1320, 0.08, 0.4, "square")),
    "Up-Down Arrow Tap.mp3": lambda: tone(520, 0.15, 0.5, "triangle", freq_end=780),
    "Sparkle 1.mp3": lambda: chime([note("C", 6), note("E", 6), note("G", 6)], 0.06, 0.5),
    "Sparkle 2.mp3": lambda: chime([note("E", 6), note("G", 6), note("B", 6), note("E", 7)], 0.07, 0.6),
    "Sparkle 3.mp3": lambda: chime([note("G", 5), note("D", 6), note("G", 6)], 0.05, 0.45),
    "Sparkle 4.mp3": lambda: chime([note("A", 6), note("E", 7)], 0.05, 0.4),
    "Thinking pop up.mp3": lambda: tone(300, 0.25, 0.5, "sine", freq_end=700),
    "pop up Window open.mp3": lambda: tone(400, 0.35, 0.5, "triangle", freq_end=1000),
    "pop up Window close.mp3": lambda: tone(900, 0.3, 0.5, "triangle", freq_end=350),
    "Right-Wrong Sign popUp.mp3": lambda: seq(tone(700, 0.07, 0.5), tone(1050, 0.12, 0.5)),
    "Camera Click.mp3": lambda: seq(noise(0.04, 0.9, 1, 0.9), silence(0.05), noise(0.06, 0.7, 2, 0.8)),
    "Drawing Sketch.mp3": lambda: mixdown(noise(1.8, 0.35, 3, 0.5), noise(1.8, 0.1, 4, 0.05)),
    "Tap.mp3": lambda: seq(tone(500, 0.1, 0.5, "sine", freq_end=900), tone(900, 0.15, 0.4, "sine", freq_end=600)),
    "Tap2.mp3": lambda: chime([note("C", 5), note("E", 5), note("G", 5), note("C", 6)], 0.08, 0.35),
    "main screen.mp3": lambda: music(
        [("C", 5, 1), ("E", 5, 1), ("G", 5, 1), ("E", 5, 1), ("F", 5, 1), ("A", 5, 1), ("G", 5, 2),
         ("E", 5, 1), ("G", 5, 1), ("C", 6, 1), ("G", 5, 1), ("F", 5, 1), ("D", 5, 1), ("C", 5, 2)],
        [("C", 3, 4), ("F", 3, 4), ("C", 3, 4), ("G", 3, 4)], 0.3),
    "level screen.mp3": lambda: music(
        [("A", 4, 1), ("C", 5, 1), ("E", 5, 2), ("D", 5, 1), ("C", 5, 1), ("B", 4, 2),
         ("A", 4, 1), ("B", 4, 1), ("C", 5, 1), ("E", 5, 1), ("D", 5, 2), ("C", 5, 2)],
        [("A", 2, 4), ("E", 3, 4), ("F", 3, 4), ("E", 3, 4)], 0.32),
}


# --------------------------------------------------------------------------
# Voices


def _read_wav(data):
    with wave.open(io.BytesIO(data)) as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise ValueError("unexpected espeak output format")
        rate = w.getframerate()
        frames = w.readframes(w.getnframes())
    samples = [v / 32767 for v in struct.unpack("<%dh" % (len(frames) // 2), frames)]
    if rate != RATE:  # resample by nearest sample; espeak speaks at 22050 Hz
        samples = [samples[int(i * rate / RATE)] for i in range(int(len(samples) * RATE / rate))]
    return samples


SPEAK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "speak.py")
NO_SPEECH_ENGINE = 3  # speak.py's exit status when espeak-ng is not installed


class SpeechError(Exception):
    pass


def speech_engine_installed():
    return speak.load() is not None


def espeak(text, voice, speed):
    """The line as samples, or None when espeak-ng is not installed.

    Any other failure is raised: a line that silently turned into a tone
    would make the pack depend on how the machine felt that moment.
    """
    r = subprocess.run([sys.executable, SPEAK, voice[0], str(voice[1]), str(int(speed)), text],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode == NO_SPEECH_ENGINE:
        return None
    if r.returncode != 0:
        raise SpeechError("cannot speak %r: %s" % (text, r.stderr.decode(errors="replace").strip()))
    return _read_wav(r.stdout)


def _trim(samples, thresh=0.01):
    a = 0
    while a < len(samples) and abs(samples[a]) < thresh:
        a += 1
    b = len(samples)
    while b > a and abs(samples[b - 1]) < thresh:
        b -= 1
    return samples[max(0, a - 200):min(len(samples), b + 400)]


def fit(samples, seconds):
    n = int(round(seconds * RATE))
    if len(samples) >= n:
        out = samples[:n]
        fade = min(n, int(0.03 * RATE))
        for i in range(fade):
            out[n - 1 - i] *= i / fade
        return out
    return samples + [0.0] * (n - len(samples))


def voice_line(text, voice, seconds, seed):
    s = espeak(text, voice, 170)
    if s is not None:
        s = _trim(s)
        if seconds:
            natural = len(s) / RATE
            speed = max(80, min(400, 170 * natural / (seconds * 0.95)))
            s2 = espeak(text, voice, speed)
            if s2 is not None:
                s = _trim(s2)
            s = fit(s, seconds)
        return s
    # no speech engine: a soft two-note tone that lasts as long as the line
    dur = seconds or max(0.6, min(4.0, 0.07 * len(text)))
    base = 220 + (seed % 7) * 40
    return fit(seq(tone(base, dur / 2, 0.3, release=0.1), tone(base * 1.25, dur / 2, 0.3, release=0.1)), dur)


# --------------------------------------------------------------------------
# The loudness plan: a story told by voice, so the voice lines are the
# loudest, the music stays well under a voice (13 dB), and the effects are
# short with their peaks far from full scale, so that overlaps keep headroom
# in the mix: a tap often starts a voice line and two sparkles at once, and
# a line at its peak with three effects at theirs stays under the mixer's
# limiter (so it does not duck the voice).

MUSIC = {"main screen.mp3", "level screen.mp3"}


def db(d):
    return 10 ** (d / 20)


VOICE_RMS, VOICE_PEAK = db(-16), db(-3)
MUSIC_RMS = db(-29)
EFFECT_PEAK = db(-14)


def loudness(samples, window=441, floor=db(-45)):
    """RMS over the 20 ms windows that sound (pauses left out)."""
    total, n = 0.0, 0
    for a in range(0, len(samples), window):
        w = samples[a:a + window]
        p = sum(v * v for v in w)
        if w and (p / len(w)) ** 0.5 > floor:
            total, n = total + p, n + len(w)
    return (total / n) ** 0.5 if n else 0.0


def scaled(samples, gain):
    return [v * gain for v in samples]


# Where a voice line's peaks start to be rounded off (under VOICE_PEAK).
VOICE_KNEE = db(-7)


def rounded_peaks(samples, gain):
    """The line at `gain`, its peaks above the knee rounded off so that none
    passes VOICE_PEAK: speech with a few sharp peaks still reaches the
    plan's loudness without them going near full scale."""
    k, room = VOICE_KNEE, VOICE_PEAK - VOICE_KNEE
    out = []
    for v in samples:
        v *= gain
        a = abs(v)
        if a > k:
            v = math.copysign(k + room * math.tanh((a - k) / room), v)
        out.append(v)
    return out


def to_plan(name, samples):
    peak = max((abs(v) for v in samples), default=0.0)
    if peak == 0:
        return samples
    if name in MUSIC:
        rms = loudness(samples)
        return scaled(samples, MUSIC_RMS / rms if rms else 1.0)
    if name in VOICES:
        # Rounding the peaks takes a little loudness: the gain is raised
        # until the line sounds at the plan's level.
        gain, out = 1.0, samples
        for _ in range(4):
            rms = loudness(out)
            if not rms or abs(rms / VOICE_RMS - 1) < 0.02:
                break
            gain *= VOICE_RMS / rms
            out = rounded_peaks(samples, gain)
        return out
    return scaled(samples, EFFECT_PEAK / peak)


def _make(name):
    if name in VOICES:
        text, voice, seconds = VOICES[name]
        samples = voice_line(text, voice, seconds, len(name))
    else:
        samples = EFFECTS[name]()
    return name, wav_bytes(to_plan(name, samples))


def names():
    return sorted(set(VOICES) | set(EFFECTS))


def build_all(executor):
    return list(executor.map(_make, names()))
