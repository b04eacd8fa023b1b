#!/usr/bin/env python3
"""Runs clang-tidy (the checks of .clang-tidy) over the project's sources in
a Ninja build folder, and only over what changed since the last clean run:
a source is checked again when its text, a project header it includes (as
Ninja recorded them) or .clang-tidy changes. Prints the findings; exit
status 1 when there are any.

    tests/tidy.py BUILD_DIR [JOBS]
"""
import hashlib
import json
import os
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def object_deps(build):
    """Object file -> the files Ninja saw it include."""
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True, check=True).stdout
    deps, current = {}, None
    for line in out.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            current = line.split(":", 1)[0]
            deps[current] = []
        elif current:
            deps[current].append(line.strip())
    return deps


def digest(paths):
    h = hashlib.sha256()
    for p in paths:
        h.update(p.encode())
        with open(p, "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def main():
    for tool in ("clang-tidy", "ninja"):
        if shutil.which(tool) is None:
            print(f"tidy: {tool} is not installed (./bootstrap installs it); the check did not run", file=sys.stderr)
            return 1
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    stamps = os.path.join(build, "tidy-clean")
    os.makedirs(stamps, exist_ok=True)
    config = os.path.join(ROOT, ".clang-tidy")
    deps = object_deps(build)
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)

    todo = {}
    for e in entries:
        src = os.path.realpath(os.path.join(e["directory"], e["file"]))
        if not src.startswith(ROOT + os.sep) or src.startswith(os.path.join(ROOT, "build")):
            continue
        if not os.path.isfile(src):  # gone since the build folder was configured
            continue
        args = shlex.split(e["command"])
        obj = args[args.index("-o") + 1] if "-o" in args else ""
        ours = set()
        for d in deps.get(obj, []):
            real = os.path.realpath(os.path.join(build, d))
            if real.startswith(ROOT + os.sep) and os.path.isfile(real):
                ours.add(real)
        key = digest(sorted(ours | {src, config}))
        if not os.path.exists(os.path.join(stamps, key)):
            todo[src] = key

    def check(item):
        src, key = item
        r = subprocess.run(["clang-tidy", "-p", build, "--quiet", "--extra-arg=-Wno-error",
                            "--extra-arg=-Wno-unknown-warning-option", src], capture_output=True, text=True)
        if r.returncode == 0:
            open(os.path.join(stamps, key), "w").close()
            return ""
        return (r.stdout + r.stderr).strip() or "clang-tidy failed on " + src

    print(f"tidy: {len(todo)} of {len(entries)} sources to check", file=sys.stderr)
    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        findings = [f for f in pool.map(check, sorted(todo.items())) if f]
    for f in findings:
        print(f)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
