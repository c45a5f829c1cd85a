#!/usr/bin/env bash
# Builds and runs every test: the plain build (with the real-window test under
# Xvfb), the ASan+UBSan build, the threaded tests again under TSan, and a
# bounded fuzzing run of every parser of outside bytes, side by side.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
configure() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null || exit 1
}
configure build
configure build-asan -DQV_SANITIZE=address -DQV_BENCH=OFF
configure build-tsan -DQV_SANITIZE=thread -DQV_BENCH=OFF
for dir in build build-asan build-tsan; do
  cmake --build "$dir" -j "$jobs" || exit 1
done

passed=0
failed=0
stage() {  # name, command...
  local name=$1; shift
  echo "== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "== $name: FAILED"; fi
}

stage "tests (plain build, window test included)" \
  ctest --test-dir build -j "$jobs" --output-on-failure
stage "tests (address and undefined-behaviour sanitizers)" \
  env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure -LE window
stage "threaded tests (thread sanitizer)" \
  env TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -j "$jobs" --output-on-failure --no-tests=error -L threads

fuzz() {
  # Each target with its time in seconds and its longest input.
  local runs=(interpreter:45:4096 huffman_decode:30:8192 save_record:30:8192 picture_waits:45:512
              bmp_picture:30:100000 packed_member:30:65536 wave:30:16384 ogg_source:30:8192 sys_dat:30:16000
              save_list:30:512)
  local targets=("${runs[@]%%:*}")
  CC=clang CXX=clang++ configure build-fuzz -DQV_FUZZ=ON -DQV_SANITIZE=address -DQV_BENCH=OFF
  cmake --build build-fuzz -j "$jobs" --target fuzzers || return 1
  local corpus rc=0
  corpus=$(mktemp -d)
  for t in "${targets[@]}"; do mkdir "$corpus/$t"; done
  for src in tests/tools/scripts/*.txt demo/scripts/*.txt; do
    build/scrasm "$src" -o "$corpus/interpreter/$(basename "$src" .txt).bin" || rc=1
  done
  # The member harness takes 260 bytes and more: seed it with some.
  head -c 1200 build/demo-data/SOUND/SE/se.vrk >"$corpus/huffman_decode/seed"
  # Save records: seeded with a current record that names a demo script behind it.
  { printf 'ver1.03'; head -c 5 /dev/zero; printf '\x20\0\0\0'; head -c 32 /dev/zero; printf 'SCRIPT/sc0001.bin'
    head -c $((4252 - 65)) /dev/zero; cat "$(ls "$corpus"/interpreter/*.bin | head -n 1)"; } >"$corpus/save_record/seed"
  # The other targets are seeded from the demo set: members as an archive
  # stores them, pictures unpacked, a sys.dat the game wrote.
  local data=build/demo-data sheet=build/demo-data/PICTURE/SEET/set.vrk
  member() {  # archive, name -> the member's bytes as stored
    local at size
    read -r at size < <(build/vrkpack list "$1" | awk -v n="$2" '$4 == n {print $2, $3}')
    tail -c +$((at + 1)) "$1" | head -c "$size"
  }
  le16() { printf "$(printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)))"; }
  build/vrkpack extract "$sheet" PICTURE/SEET/ev0010.bmp "$corpus/thumbnail.bmp" >/dev/null || rc=1
  build/vrkpack extract "$sheet" PICTURE/SEET/popupa.bmp "$corpus/palette.bmp" >/dev/null || rc=1
  local thumb palette
  thumb=$(stat -c %s "$corpus/thumbnail.bmp")
  palette=$(stat -c %s "$corpus/palette.bmp")
  { printf '\x01\x00'; le16 "$thumb"; cat "$corpus/thumbnail.bmp"; } >"$corpus/bmp_picture/placed"
  { printf '\x02\x09'; le16 "$thumb"; cat "$corpus/thumbnail.bmp" "$corpus/palette.bmp"; } >"$corpus/bmp_picture/masked"
  { printf '\x00\x00'; le16 "$palette"; cat "$corpus/palette.bmp"; } >"$corpus/bmp_picture/whole"
  { printf '\0\0\0\0\0'; member "$sheet" PICTURE/SEET/ev0010.bmp; } >"$corpus/packed_member/whole"
  { printf '\x02\0\0\0\0'; member "$data/PICTURE/CHAR/ch.vrk" PICTURE/CHAR/ch110a.bmp; } >"$corpus/packed_member/placed"
  { printf '\x04\0\0'; member "$sheet" PICTURE/SEET/ev0010.bmp >"$corpus/packed.bin"; le16 "$(stat -c %s "$corpus/packed.bin")"
    cat "$corpus/packed.bin"; printf '\0'; member "$sheet" PICTURE/SEET/popupa.bmp; } >"$corpus/packed_member/masked"
  member "$data/SOUND/SE/se.vrk" SOUND/SE/se087.wav >"$corpus/wave/se087"
  member "$data/SOUND/SE/se.vrk" SOUND/SE/se089.wav >"$corpus/wave/se089"
  { printf '\0\0'; member "$data/SOUND/VOICE/vo1.vrk" SOUND/VOICE/v001000.ogg; } >"$corpus/ogg_source/whole"
  { printf '\x07\x03\x00\x40\x01\x05\x03\x10'; member "$data/SOUND/VOICE/vo1.vrk" SOUND/VOICE/v001005.ogg; } \
      >"$corpus/ogg_source/walked"
  mkdir -p "$corpus/game/SAVE"
  echo "100 close" >"$corpus/game/close.txt"
  (cd "$corpus/game" && "$OLDPWD/build/quenvale-headless" close.txt >/dev/null) && cp "$corpus/game/SAVE/sys.dat" "$corpus/sys_dat/written" || rc=1
  printf '\x01' >"$corpus/sys_dat/short"
  head -c 7552 /dev/zero | tr '\0' '\377' >"$corpus/sys_dat/ones"
  # Five rows of record texts: names, a speaker behind the plate's blank, a
  # snippet, the time (Shift-JIS, each field zero-padded).
  field() { printf "$1"; head -c $(($2 - $(printf "$1" | wc -c))) /dev/zero; }
  { printf '\x02\x02\x01\x00\x82'
    for _ in 1 2 3 4 5; do
      field '\x88\x9f\x88\x9f' 16; field '\x82\xa0\x82\xa2' 16; field '\x81\x40\x83\x7e\x83\x49' 16
      field '\x82\xb1\x82\xea\x82\xcd\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1\x82' 32
      printf '\xea\x07\x04\x00\x01\x00\x0a\x00\x05\x00\x09\x00'
    done; } >"$corpus/save_list/page"
  # A seed naming a member the set no longer holds comes out empty: say so.
  local empty
  empty=$(for t in "${targets[@]}"; do find "$corpus/$t" -type f -empty; done)
  [ -z "$empty" ] || { echo "empty fuzz seeds: $empty"; rc=1; }
  # The targets run side by side, each in a directory of its own with its
  # corpus and artifacts by full path.  An input that makes one run take
  # 10 s is a hang: reported, not waited out.
  run_target() {  # name, seconds, max_len
    mkdir -p "$corpus/run-$1"
    (cd "$corpus/run-$1" && "$OLDPWD/build-fuzz/fuzz_$1" -max_total_time="$2" -timeout=10 -max_len="$3" \
        -artifact_prefix="$corpus/run-$1/" "$corpus/$1" >"$corpus/$1.log" 2>&1) || { tail -n 40 "$corpus/$1.log"; return 1; }
  }
  local pids=()
  local run name seconds max_len
  for run in "${runs[@]}"; do
    IFS=: read -r name seconds max_len <<<"$run"
    run_target "$name" "$seconds" "$max_len" & pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
  for t in "${targets[@]}"; do
    grep -h -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$corpus/$t.log" | sed "s/^/  $t: /"
  done
  rm -rf "$corpus"
  return $rc
}
if command -v clang++ >/dev/null 2>&1; then
  stage "fuzzing (libFuzzer, bounded, every target side by side)" fuzz
else
  echo "clang++ not found: fuzzing skipped"
fi

echo "test stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
