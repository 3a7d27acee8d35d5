#!/usr/bin/env bash
# bench/index_bench.sh [BUILD_DIR] [WORK_DIR]: times the index scan against `wc -l` on a 2 GiB file
# of lines of 40 to 160 bytes hot in the page cache, the abort, and the peak memory of a scan of
# 200 MiB and of 2 GiB. The files are made in WORK_DIR (default: a new folder under /tmp) and
# removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench=$build/bench/index_bench
[[ -x $bench ]] || { echo "no $bench: build it first (scripts/build.sh $build Release)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (Debian package: time)" >&2; exit 1; }
if [[ -n ${2:-} ]]; then work=$2 madeWork=; else work=$(mktemp -d /tmp/index_bench.XXXXXX) madeWork=1; fi
big=$work/lines-2GiB.txt small=$work/lines-200MiB.txt
Cleanup() {
  rm -f "$big" "$big.LineIndex" "$small" "$small.LineIndex"
  [[ -z $madeWork ]] || rmdir "$work"
}
trap Cleanup EXIT

"$bench" make "$big" $((2 << 30))
"$bench" make "$small" $((200 << 20))
cat "$big" "$small" >/dev/null # into the page cache

Seconds() { # runs "$@" with its output dropped; prints the seconds it took
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'
}
Least() { printf '%s\n' "$@" | sort -g | head -n1; }

echo "== wc -l and scan of $(stat -c %s "$big") bytes, alternating"
echo "wc -l: $(wc -l <"$big") lines"
wcRuns=() scanRuns=()
for run in 1 2 3; do
  w=$(Seconds wc -l "$big")
  line=$("$bench" scan "$big")
  echo "run $run: wc -l ${w}s  index_bench $line"
  wcRuns+=("$w") scanRuns+=("${line##*seconds=}")
done
wcBest=$(Least "${wcRuns[@]}") scanBest=$(Least "${scanRuns[@]}")
ratio=$(awk -v s="$scanBest" -v w="$wcBest" 'BEGIN { printf "%.2f", s / w }')
echo "best: wc -l ${wcBest}s, scan ${scanBest}s, ratio $ratio (goal: at most 2.0)"

echo "== reopen of the complete index"
"$bench" reopen "$big"
echo "== abort after 200 ms (goal: at most 10 ms)"
"$bench" abort "$big" 200
"$bench" abort "$big" 200
"$bench" abort "$big" 200

echo "== peak memory of scan (goal: the same for both sizes)"
for f in "$small" "$big"; do
  rss=$(/usr/bin/time -v "$bench" scan "$f" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
  echo "$(stat -c %s "$f") bytes: ${rss} KiB"
done
