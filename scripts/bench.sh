#!/usr/bin/env bash
# Builds Zorvex in Release and runs every benchmark program (each beside its peer). Arguments are
# passed to every program (--benchmark_min_time=0.05, say) and rule over the repetitions and times
# the programs choose for themselves. A program that fails, runs longer than its time limit
# (ZORVEX_BENCH_LIMIT seconds, 900 unless set; it is then killed), or has a benchmark that reports
# an error does not stop the others: the failures are listed at the end and the script then exits
# non-zero.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"
limit=${ZORVEX_BENCH_LIMIT:-900}
export QT_QPA_PLATFORM=offscreen
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVEX_TESTS=OFF >/dev/null
cmake --build "$build"
failed=()
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Only the programs: the glob also meets the build's own bench_*_autogen folders.
for b in "$build"/bench/bench_* "$build"/bench/*/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  status=0
  started=$SECONDS
  timeout --kill-after=10 "$limit" "$b" "$@" 2>&1 | tee "$out" || status=${PIPESTATUS[0]}
  echo "== $(basename "$b"): $((SECONDS - started)) s"
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    failed+=("$(basename "$b"): killed after its time limit of $limit s")
  elif [ "$status" -ne 0 ]; then
    failed+=("$(basename "$b"): exit status $status")
  elif grep -q "ERROR OCCURRED" "$out"; then
    failed+=("$(basename "$b"): $(grep -c "ERROR OCCURRED" "$out") benchmark(s) reported an error")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "== ${#failed[@]} benchmark program(s) failed:" >&2
  printf '   %s\n' "${failed[@]}" >&2
  exit 1
fi
