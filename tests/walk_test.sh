#!/bin/sh
# The headless walk: every timeline of tests/walk plays the demo game from the
# logo through the title and name entry to an ending.  Each runs twice on a
# fresh copy of the data set: no message box, a clean exit, the same output
# and the same frames both times; together they run every script opcode.
# usage: walk_test.sh HEADLESS_DRIVER BUILD_DIR
set -u
driver=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") build=$(cd "$2" && pwd)
src=$(cd "$(dirname "$0")" && pwd)/walk
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "walk_test: $*" >&2; exit 1; }
[ -d "$build/demo-data" ] || fail "the build made no demo data set"
ran=""
for t in "$src"/*.txt; do
  name=$(basename "$t" .txt)
  for pass in 1 2; do
    d="$work/$name.$pass"
    mkdir -p "$d"
    cp -r "$build/demo-data/." "$d/"
    (cd "$d" && timeout 120 "$driver" --count-opcodes "$t" >out.txt 2>err.txt) || fail "$name: the driver failed ($(cat "$d/err.txt"))"
    grep -q ' messagebox ' "$d/out.txt" && fail "$name: a message box: $(grep ' messagebox ' "$d/out.txt")"
    grep -q ' exit 0$' "$d/out.txt" || fail "$name: no clean exit"
    (cd "$d" && md5sum f*.bmp) >"$d/frames.md5" || fail "$name: no frames"
  done
  cmp -s "$work/$name.1/out.txt" "$work/$name.2/out.txt" || fail "$name: the two runs printed different output"
  cmp -s "$work/$name.1/frames.md5" "$work/$name.2/frames.md5" || fail "$name: the two runs drew different frames"
  ran="$ran $(grep ' opcodes ' "$work/$name.1/out.txt" | tr ' ' '\n' | grep ':' | grep -v ':0$' | cut -d: -f1)"
  echo "$name: $(grep ' opcodes-missing ' "$work/$name.1/out.txt")"
done
missing=""
for op in $(seq 1 45); do
  echo "$ran" | tr ' ' '\n' | grep -qx "$op" || missing="$missing $op"
done
[ -z "$missing" ] || fail "opcodes no walk ran:$missing"
echo "walk_test: every opcode 1-45 ran"
