#!/usr/bin/env bash
# Builds and runs every test: the plain build (with the real-window test under
# Xvfb), the ASan+UBSan build, the threaded tests again under TSan, and a
# bounded fuzzing run of the script interpreter.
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
  CC=clang CXX=clang++ configure build-fuzz -DQV_FUZZ=ON -DQV_SANITIZE=address -DQV_BENCH=OFF
  cmake --build build-fuzz -j "$jobs" --target fuzz_interpreter fuzz_huffman_decode fuzz_save_record \
      fuzz_picture_waits || return 1
  local corpus rc=0
  corpus=$(mktemp -d)
  mkdir "$corpus/scripts" "$corpus/packed" "$corpus/saves" "$corpus/waits"
  for src in tests/tools/scripts/*.txt demo/scripts/*.txt; do
    build/scrasm "$src" -o "$corpus/scripts/$(basename "$src" .txt).bin" || rc=1
  done
  # The member harness takes 260 bytes and more: seed it with some.
  head -c 1200 build/demo-data/SOUND/SE/se.vrk >"$corpus/packed/seed"
  # Save records: seeded with a current record that names a demo script behind it.
  { printf 'ver1.03'; head -c 5 /dev/zero; printf '\x20\0\0\0'; head -c 32 /dev/zero; printf 'SCRIPT/sc0001.bin'
    head -c $((4252 - 65)) /dev/zero; cat "$(ls "$corpus"/scripts/*.bin | head -n 1)"; } >"$corpus/saves/seed"
  # The targets run side by side, each in a directory of its own with its
  # corpus and artifacts by full path.  A script, member or record that makes
  # one run take 10 s is a hang: reported, not waited out.
  run_target() {  # name, seconds, max_len, corpus
    mkdir -p "$corpus/run-$1"
    (cd "$corpus/run-$1" && "$OLDPWD/build-fuzz/fuzz_$1" -max_total_time="$2" -timeout=10 -max_len="$3" \
        -artifact_prefix="$corpus/run-$1/" "$4" >"$corpus/$1.log" 2>&1) || { tail -n 40 "$corpus/$1.log"; return 1; }
  }
  local pids=()
  run_target interpreter 45 4096 "$corpus/scripts" & pids+=($!)
  run_target huffman_decode 30 8192 "$corpus/packed" & pids+=($!)
  run_target save_record 30 8192 "$corpus/saves" & pids+=($!)
  run_target picture_waits 45 512 "$corpus/waits" & pids+=($!)
  for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
  rm -rf "$corpus"
  return $rc
}
if command -v clang++ >/dev/null 2>&1; then
  stage "interpreter fuzzing (libFuzzer, bounded)" fuzz
else
  echo "clang++ not found: fuzzing skipped"
fi

echo "test stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
