#!/usr/bin/env bash
# Fails when a C++ source differs from the tree's clang-format style.
#   tools/format-check.sh          every tracked source
#   tools/format-check.sh REV      the sources changed since REV
# Debian's clang-format 14 is the reference: other versions lay some
# constructs out differently.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "format-check: clang-format is not installed (tools/setup/setup.sh installs it)" >&2
  exit 2
fi
if [ $# -gt 0 ]; then
  mapfile -t files < <(git diff --name-only --diff-filter=d "$1" -- '*.h' '*.hpp' '*.cpp')
else
  mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.cpp')
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "format-check: no C++ sources to check"
  exit 0
fi
bad=$(printf '%s\0' "${files[@]}" | xargs -0 -n 100 -P "$(nproc)" clang-format --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "format-check: these files differ from the style (clang-format -i FILE):"
  echo "$bad"
  exit 1
fi
echo "format-check: ${#files[@]} sources follow the style"
