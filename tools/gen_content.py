#!/usr/bin/env python3
"""Writes the placeholder content pack into the folder given on the command line.

The pack is built in a temporary sibling folder and renamed into place only
when every file has been written, so a half-written pack never looks
complete. The last file written is ".complete", which the build uses as its
stamp. Output is deterministic: fixed seeds, no timestamps in any file.
"""
import argparse
import os
import shutil
import sys
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pack_images  # noqa: E402
import pack_particles  # noqa: E402
import pack_skeletons  # noqa: E402
import pack_sounds  # noqa: E402
import pack_text  # noqa: E402

STAMP = ".complete"

# The labels' rounded bold font: Quicksand Bold (Debian's fonts-quicksand,
# SIL Open Font License 1.1), shipped unchanged under the name the game asks
# for. Narrow enough for "Photographer" on one line of its answer box.
LABEL_FONT = "ARLRDBD.ttf"
LABEL_FONT_SOURCE = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"


class PackError(Exception):
    pass


class PackWriter:
    def __init__(self, root):
        self.root = root
        self.names = set()

    def write(self, name, data):
        if not name or "/" in name or name in (".", "..") or "\0" in name:
            raise PackError("refusing unsafe file name %r" % name)
        if name in self.names:
            raise PackError("file written twice: %s" % name)
        self.names.add(name)
        path = os.path.join(self.root, name)
        try:
            with open(path, "wb") as f:
                f.write(data)
        except OSError as e:
            raise PackError("cannot write %s: %s" % (path, e.strerror or e))


def _jobs():
    # the cores this process may use (fewer than the machine's when pinned)
    return max(1, min(8, len(os.sched_getaffinity(0)) // 2))


def build(tmp, jobs):
    w = PackWriter(tmp)
    names = sorted(pack_images.catalogue())
    with ProcessPoolExecutor(max_workers=jobs) as pool:
        for name, data in zip(names, pool.map(pack_images.render, names, chunksize=4)):
            w.write(name, data)
        for name, data in pack_skeletons.build_all(pool):
            w.write(name, data)
    w.write("MultiLanguage.plist", pack_text.dictionary_plist())
    try:
        with open(LABEL_FONT_SOURCE, "rb") as f:
            w.write(LABEL_FONT, f.read())
    except OSError:
        print("gen_content: %s is not installed (fonts-quicksand): labels use the fallback font"
              % LABEL_FONT_SOURCE, file=sys.stderr)
    for name, data in pack_particles.build_all():
        w.write(name, data)
    if not pack_sounds.speech_engine_installed():
        print("gen_content: espeak-ng is not installed: every voice line is a tone", file=sys.stderr)
    with ThreadPoolExecutor(max_workers=jobs * 2) as threads:
        for name, data in pack_sounds.build_all(threads):
            w.write(name, data)
    w.write(STAMP, b"placeholder content pack\n")
    return w.names


def swap_into_place(tmp, out):
    """Replaces `out` by `tmp`; retries if another build swaps at the same time."""
    old = "%s.old-%d" % (out, os.getpid())
    for _ in range(5):
        try:
            if os.path.exists(out):
                os.rename(out, old)
            os.rename(tmp, out)
            break
        except OSError as e:
            last = e
            continue
    else:
        raise PackError("cannot move %s to %s: %s" % (tmp, out, last))
    shutil.rmtree(old, ignore_errors=True)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out", help="folder to write the pack into (replaced as a whole)")
    ap.add_argument("-j", "--jobs", type=int, default=_jobs())
    args = ap.parse_args(argv)
    out = os.path.abspath(args.out)
    tmp = "%s.tmp-%d" % (out, os.getpid())
    try:
        try:
            shutil.rmtree(tmp, ignore_errors=True)
            os.makedirs(tmp)
        except OSError as e:
            raise PackError("cannot create %s: %s" % (tmp, e.strerror or e))
        names = build(tmp, args.jobs)
        swap_into_place(tmp, out)
    except (PackError, pack_sounds.SpeechError) as e:
        shutil.rmtree(tmp, ignore_errors=True)
        print("gen_content: error: %s" % e, file=sys.stderr)
        return 1
    print("gen_content: %d files in %s" % (len(names), out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
