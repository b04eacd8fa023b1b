#!/usr/bin/env python3
"""Speaks one line with the espeak-ng library and writes it as WAV to stdout.

    speak.py VOICE PITCH SPEED TEXT

Exit status 3 when the library is not installed, 1 on any other failure.

The same arguments give the same bytes on every run. The speech engine
takes the breath noise of some voices from the C library's rand(), a
state shared by everything in the process, and it opens an audio client
while it starts even when it only writes samples; that client draws from
rand() on a machine where its runtime folder has just been (or is being)
made, which is the first run after install and any run racing another.
So the state is seeded here, after start-up and right before the line is
spoken, and each line is spoken by a fresh process so that no earlier
line can leave anything behind in the engine.
"""
import ctypes
import ctypes.util
import io
import sys
import wave

AUDIO_OUTPUT_SYNCHRONOUS = 2
RATE, PITCH = 1, 3          # espeak_PARAMETER
POS_CHARACTER = 1           # espeak_POSITION_TYPE
CHARS_UTF8 = 1
SEED = 1

CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_short), ctypes.c_int, ctypes.c_void_p)


def load():
    name = ctypes.util.find_library("espeak-ng")
    return ctypes.CDLL(name) if name else None


def speak(lib, voice, pitch, speed, text):
    rate = lib.espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, None, 0)
    if rate <= 0:
        raise RuntimeError("espeak-ng did not start")
    chunks = []

    def on_samples(samples, count, _events):
        if count > 0:
            chunks.append(ctypes.string_at(samples, count * 2))
        return 0

    keep = CALLBACK(on_samples)
    lib.espeak_SetSynthCallback(keep)
    if lib.espeak_SetVoiceByName(voice.encode()) != 0:
        raise RuntimeError("espeak-ng has no voice %r" % voice)
    lib.espeak_SetParameter(RATE, int(speed), 0)
    lib.espeak_SetParameter(PITCH, int(pitch), 0)
    data = text.encode("utf-8") + b"\0"
    ctypes.CDLL(None).srand(SEED)
    if lib.espeak_Synth(data, len(data), 0, POS_CHARACTER, 0, CHARS_UTF8, None, None) != 0:
        raise RuntimeError("espeak-ng could not speak %r" % text)
    lib.espeak_Synchronize()
    lib.espeak_Terminate()
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(chunks))
    return buf.getvalue()


def main(argv):
    if len(argv) != 5:
        print(__doc__.splitlines()[2].strip(), file=sys.stderr)
        return 1
    lib = load()
    if lib is None:
        print("speak: the espeak-ng library is not installed", file=sys.stderr)
        return 3
    try:
        out = speak(lib, argv[1], argv[2], argv[3], argv[4])
    except (RuntimeError, OSError) as e:
        print("speak: %s" % e, file=sys.stderr)
        return 1
    sys.stdout.buffer.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
