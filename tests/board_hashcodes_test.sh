#!/bin/bash
# The committed hash constants are exactly what the fixed-seed generator
# writes: the book, the position-learning file and the opening table depend
# on them, so neither may drift from the other.
set -u
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
command -v python3 > /dev/null || exit 77
generated="$(mktemp)"
trap 'rm -f "$generated"' EXIT
python3 "$source_dir/tools/gen_hash_codes.py" "$generated" || exit 1
if ! cmp -s "$generated" "$source_dir/board/hashcodes.cpp"; then
  echo "board/hashcodes.cpp differs from the output of tools/gen_hash_codes.py" >&2
  exit 1
fi
