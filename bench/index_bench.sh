#!/usr/bin/env bash
# bench/index_bench.sh [BUILD_DIR] [WORK_DIR]: times the index scan with the default number of
# workers and with 1, 2 and 4 against `wc -l`, hot in the page cache, on 2 GiB of lines of 40 to
# 160 bytes and on 1 GiB of lines of 5 to 15 bytes; the cold scan against a cold `cat` (the file
# dropped from the page cache before each run, no root needed); the abort; and the peak memory of
# a scan of 200 MiB and of 2 GiB. Runs alternate in pairs (the order turned every run) and the
# medians are compared. The files are made in WORK_DIR (default: a new folder under /tmp) and
# removed at the end.
#
# GOALS=1 times only the scan's goals, each against its yardstick in the same alternating runs:
# the default scan against 8 dd reading an eighth of the file each (the read limit) and against
# `wc -l`, on long and on short lines, one worker against `wc -l` on both, and the abort of a scan
# of short lines (the milliseconds from the request to the thread's end, and how many runs took
# over 10). BASE=OTHER_BENCH adds a column for another build's index_bench, timed in the same runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
build=${1:-build}
bench=$build/bench/index_bench
[[ -x $bench ]] || { echo "no $bench: build it first (scripts/build.sh $build Release)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (Debian package: time)" >&2; exit 1; }
if [[ -n ${2:-} ]]; then work=$2 madeWork=; else work=$(mktemp -d /tmp/index_bench.XXXXXX) madeWork=1; fi
big=$work/lines-2GiB.txt short=$work/short-lines-1GiB.txt small=$work/lines-200MiB.txt
Cleanup() {
  rm -f "$big" "$big.LineIndex" "$short" "$short.LineIndex" "$small" "$small.LineIndex"
  [[ -z $madeWork ]] || rmdir "$work"
}
trap Cleanup EXIT
runs=${RUNS:-5} # pairs per figure; RUNS=N to change

# 8 readers at once, each of an eighth of the file: what the page cache gives.
ReadInEighths() { # FILE
  local size part i
  size=$(stat -c %s "$1")
  part=$((size / 8 / 1048576))
  for ((i = 0; i < 8; ++i)); do
    dd if="$1" of=/dev/null bs=1M skip=$((i * part)) count=$part status=none &
  done
  wait
}

# One row of the goals: the scan by each build (ours, then BASE's) against YARDSTICK, the order
# turned every run; the medians of each and their ratio to the yardstick's.
GoalRow() { # NAME FILE WORKERS YARDSTICK...
  local name=$1 file=$2 w=$3 run b
  shift 3
  local -a yard=() benches=("$bench") t=()
  [[ -n ${BASE:-} ]] && benches+=("$BASE")
  local -A times=()
  for ((run = 1; run <= runs; ++run)); do
    if ((run % 2)); then times[y]+=" $(Seconds "$@")"; fi
    for b in "${!benches[@]}"; do times[$b]+=" $(Seconds "${benches[$b]}" scan "$file" "$w")"; done
    if ((run % 2 == 0)); then times[y]+=" $(Seconds "$@")"; fi
  done
  local yardMedian
  yardMedian=$(Median ${times[y]})
  printf '%-44s %8ss' "$name" "$yardMedian"
  for b in "${!benches[@]}"; do
    t=(${times[$b]})
    printf '  %8ss %6sx' "$(Median "${t[@]}")" "$(Ratio "$(Median "${t[@]}")" "$yardMedian")"
  done
  echo
}

AbortRow() { # FILE
  local b run line ms over
  local -a benches=("$bench")
  [[ -n ${BASE:-} ]] && benches+=("$BASE")
  printf '%-44s %9s' "abort after 50 ms, short lines (ms)" ""
  for b in "${benches[@]}"; do
    local -a all=()
    over=0
    for ((run = 1; run <= runs; ++run)); do
      line=$("$b" abort "$1" 50)
      ms=${line##*abort_ms=}
      ms=${ms%% *}
      all+=("$ms")
      over=$((over + $(awk -v m="$ms" 'BEGIN { print (m > 10) ? 1 : 0 }')))
    done
    printf '  %8sms %2d/%d>10' "$(Median "${all[@]}")" "$over" "$runs"
  done
  echo
}

Goals() {
  cat "$big" "$short" >/dev/null
  echo "== the scan's goals, hot, $runs runs each (medians; ratios to the yardstick)"
  printf '%-44s %9s  %s\n' "row" "yardstick" "this build${BASE:+, then $BASE}"
  GoalRow "default scan / 8 dd of an eighth, long lines" "$big" 0 ReadInEighths "$big"
  GoalRow "default scan / wc -l, long lines" "$big" 0 wc -l "$big"
  GoalRow "default scan / wc -l, short lines" "$short" 0 wc -l "$short"
  GoalRow "one worker / wc -l, long lines" "$big" 1 wc -l "$big"
  GoalRow "one worker / wc -l, short lines" "$short" 1 wc -l "$short"
  AbortRow "$short"
}

cpus=$(nproc)
echo "processors: $cpus; default workers: $((cpus < 1 ? 1 : cpus > 8 ? 8 : cpus))"
"$bench" make "$big" $((2 << 30))
"$bench" make "$short" $((1 << 30)) 5 15
"$bench" make "$small" $((200 << 20))
if [[ -n ${GOALS:-} ]]; then
  Goals
  exit 0
fi

ScanSeconds() { # FILE [WORKERS]: the seconds the scan reports
  local line
  line=$("$bench" scan "$@")
  echo "${line##*seconds=}"
}

# Hot: wc -l and the scan with each worker count, one pair of each per run, the order turned
# every other run so that neither side always runs first.
HotTable() { # FILE
  local file=$1 run w t name
  local -A times=()
  local names=("wc-l" "scan-default" "scan-1" "scan-2" "scan-4")
  cat "$file" >/dev/null
  echo "== hot, $(stat -c %s "$file") bytes, $(wc -l <"$file") lines; seconds per run"
  printf '%-6s' run; printf ' %13s' "${names[@]}"; echo
  for ((run = 1; run <= runs; ++run)); do
    local row=()
    for name in "${names[@]:1}"; do
      w=${name#scan-}; [[ $w == default ]] && w=0
      if ((run % 2)); then
        times[wc-l]+=" $(Seconds wc -l "$file")"; times[$name]+=" $(ScanSeconds "$file" "$w")"
      else
        times[$name]+=" $(ScanSeconds "$file" "$w")"; times[wc-l]+=" $(Seconds wc -l "$file")"
      fi
    done
    printf '%-6s' "$run"
    for name in "${names[@]}"; do t=(${times[$name]}); printf ' %13s' "${t[-1]}"; done
    echo
  done
  printf '%-6s' median
  local wcMedian
  wcMedian=$(Median ${times[wc-l]})
  for name in "${names[@]}"; do printf ' %13s' "$(Median ${times[$name]})"; done
  echo
  printf '%-6s' "/wc"
  for name in "${names[@]}"; do printf ' %13s' "$(Ratio "$(Median ${times[$name]})" "$wcMedian")"; done
  echo " (wc -l: the median of all its runs)"
}
HotTable "$big"
HotTable "$short"

echo "== cold (evicted before each run), $(stat -c %s "$big") bytes; seconds"
catRuns=() scanRuns=()
for ((run = 1; run <= runs; ++run)); do
  if ((run % 2)); then
    "$bench" evict "$big"; c=$(Seconds cat "$big"); "$bench" evict "$big"; s=$(ScanSeconds "$big")
  else
    "$bench" evict "$big"; s=$(ScanSeconds "$big"); "$bench" evict "$big"; c=$(Seconds cat "$big")
  fi
  echo "run $run: cat ${c}s  scan ${s}s"
  catRuns+=("$c") scanRuns+=("$s")
done
catMedian=$(Median "${catRuns[@]}") scanMedian=$(Median "${scanRuns[@]}")
echo "median: cat ${catMedian}s, scan ${scanMedian}s, ratio $(Ratio "$scanMedian" "$catMedian")"

cat "$big" >/dev/null
echo "== reopen of the complete index"
"$bench" scan "$big" >/dev/null
"$bench" reopen "$big"
echo "== abort after 50 ms (goal: at most 10 ms)"
for run in 1 2 3; do "$bench" abort "$big" 50; done

echo "== peak memory of scan (goal: the same for both sizes)"
for f in "$small" "$big"; do
  rss=$(/usr/bin/time -v "$bench" scan "$f" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
  echo "$(stat -c %s "$f") bytes: ${rss} KiB"
done
