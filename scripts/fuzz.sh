#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: builds the fuzz harnesses with clang and libFuzzer into build-fuzz/
# and runs each for SECONDS (default 60), one after another. The committed corpus (fuzz/corpus/)
# seeds each run and is never written; new inputs go to build-fuzz/fuzz-corpus/<name>/, crashes
# to build-fuzz/findings/<name>/, logs to build-fuzz/fuzz-logs/<name>.log. Prints seconds,
# executions and findings per harness; exits non-zero when any harness found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -gt 0 ]] || { echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2; }
scripts/setup.sh

dir=build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANDREL_FUZZ=ON -DVANDREL_ENGINE_ONLY=ON >/dev/null

harnesses=()
for src in fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  harnesses+=("${name#fuzz_}")
done
cmake --build "$dir" --parallel "$jobs" --target "${harnesses[@]/#/fuzz_}"

# Inputs longer than libFuzzer's default of 4096 bytes: lines across the line reader's first
# block, an index file of more than two pages, a text of four chunks of the file search.
max_len_of() {
  case $1 in
    line_readers) echo 16384 ;;
    index_open) echo 32768 ;;
    file_search) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

count_files() { find "$1" -maxdepth 1 -type f | wc -l; }

mkdir -p "$dir/fuzz-logs"
results=()
failed=0
for name in "${harnesses[@]}"; do
  scratch=$dir/fuzz-corpus/$name findings=$dir/findings/$name log=$dir/fuzz-logs/$name.log
  mkdir -p "$scratch" "$findings"
  before=$(count_files "$findings")
  echo "== fuzz_$name: $seconds s (log: $log)"
  start=$(date +%s)
  status=0
  "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -max_len="$(max_len_of "$name")" -artifact_prefix="$findings/" "$scratch" "fuzz/corpus/$name" \
    >"$log" 2>&1 || status=$?
  elapsed=$(( $(date +%s) - start ))
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  found=$(( $(count_files "$findings") - before ))
  if [[ $status -ne 0 && $found -eq 0 ]]; then
    found=1 # stopped without leaving an input, e.g. a failure on start-up: the log tells
  fi
  if [[ $found -gt 0 ]]; then
    failed=1
    echo "   found something (exit status $status); inputs in $findings/, see $log"
  fi
  results+=("$(printf '%-14s %8s %12s %9s' "$name" "$elapsed" "${executions:-?}" "$found")")
done

printf '\n%-14s %8s %12s %9s\n' harness seconds executions findings
printf '%s\n' "${results[@]}"
exit $failed
