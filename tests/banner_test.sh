#!/usr/bin/env bash
# The engine starts, prints its banner and ends cleanly.
set -eu
out=$(echo quit | "$1")
grep -q '^Tovrel 10.2 KV (SMP build)' <<<"$out"
