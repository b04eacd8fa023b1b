#!/usr/bin/env python3
"""Makes a built web folder an installable, offline app: copies the page's
app script, style and manifest into it, draws the icons from the content
pack's art, then writes the service worker with the build's version and
the hash of every file it serves (the worker itself aside).

    install_app.py WEB_DIR CONTENT_DIR
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
APP_FILES = ("app.js", "app.css", "manifest.webmanifest")
WORKER = "sw.js"


def write_whole(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def build_files(web_dir):
    out = []
    for folder, dirs, files in os.walk(web_dir):
        dirs.sort()
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(folder, name), web_dir).replace(os.sep, "/")
            if rel == WORKER or rel.endswith(".tmp") or rel.startswith("."):
                continue
            with open(os.path.join(folder, name), "rb") as f:
                out.append([rel, hashlib.sha256(f.read()).hexdigest()])
    return out


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__.strip())
    web_dir, content = argv[1], argv[2]
    for name in APP_FILES:
        shutil.copyfile(os.path.join(HERE, name), os.path.join(web_dir, name))
    subprocess.run([sys.executable, os.path.join(HERE, "..", "..", "tools", "web_icons.py"), content, web_dir],
                   check=True)
    files = build_files(web_dir)
    version = hashlib.sha256(json.dumps(files).encode()).hexdigest()[:16]
    with open(os.path.join(HERE, WORKER), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("'@VERSION@'", json.dumps(version)).replace("'@FILES@'", json.dumps(files))
    write_whole(os.path.join(web_dir, WORKER), worker.encode())


if __name__ == "__main__":
    main(sys.argv)
