#!/usr/bin/env bash
# Fails, naming each file, when a C++ source of the tree is not formatted as
# .clang-format says (the tree was formatted once; format the lines you
# change with `git clang-format`).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "format check: clang-format is not installed (./bootstrap installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
# A file is named when clang-format would change it.
bad=$(printf '%s\0' "${files[@]}" |
      xargs -0 -n 20 -P "$(nproc)" sh -c 'for f; do clang-format "$f" | cmp -s - "$f" || echo "$f"; done' sh |
      sort)
if [ -n "$bad" ]; then
  echo "format check: these files have lines that are not formatted (git clang-format fixes the lines you changed):" >&2
  echo "$bad" | sed 's/^/  /' >&2
  exit 1
fi
