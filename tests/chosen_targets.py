#!/usr/bin/env python3
"""The build targets the tests ctest chose need, one a line, read from
`ctest --show-only=json-v1` on stdin: the programs of the build folder they
run (a system tool, such as the compiler of the layer checks, needs none);
nothing when a test runs something else of the tree (build everything then).

    ctest --test-dir BUILD --show-only=json-v1 -R NAME | tests/chosen_targets.py BUILD
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

def main():
    build = os.path.realpath(sys.argv[1])
    try:
        tests = json.load(sys.stdin).get("tests", [])
    except ValueError:
        return 0
    targets = set()
    for t in tests:
        if t["name"].startswith("JniHost."):
            targets.add("lovrelle_jni_test")  # run by a script, on the library of its folder
            continue
        command = t.get("command", [])
        ours = [a for a in command if os.path.dirname(os.path.realpath(a)) == build]
        if not ours and command and os.path.realpath(command[0]).startswith(ROOT + os.sep):
            return 0
        targets.update(os.path.basename(a) for a in ours)
    print("\n".join(sorted(targets)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
