#!/usr/bin/env bash
# Builds and runs every test: the plain build (with the real-window test under
# Xvfb), the ASan+UBSan build, and the threaded tests again under TSan.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
build build
build build-asan -DQV_SANITIZE=address -DQV_BENCH=OFF
build build-tsan -DQV_SANITIZE=thread -DQV_BENCH=OFF
status=0
echo "== tests (plain build, window test included)"
ctest --test-dir build -j "$jobs" --output-on-failure || status=1
echo "== tests (address and undefined-behaviour sanitizers)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure -LE window || status=1
echo "== threaded tests (thread sanitizer)"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -j "$jobs" --output-on-failure -L threads || status=1
echo "== interpreter fuzzing (libFuzzer, bounded)"
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ build build-fuzz -DQV_FUZZ=ON -DQV_SANITIZE=address -DQV_BENCH=OFF
  corpus=$(mktemp -d)
  for src in tests/tools/scripts/*.txt; do
    build/scrasm "$src" -o "$corpus/$(basename "$src" .txt).bin" || status=1
  done
  (cd "$corpus" && "$OLDPWD/build-fuzz/fuzz_interpreter" -max_total_time=60 -max_len=4096 "$corpus" \
      >fuzz.log 2>&1) || { tail -n 40 "$corpus/fuzz.log"; status=1; }
  rm -rf "$corpus"
else
  echo "clang++ not found: fuzzing skipped"
fi
exit $status
