#!/usr/bin/env bash
# bench/search_bench.sh [BUILD_DIR] [FILE]: times the file search against ripgrep and GNU grep,
# whole processes, hot in the page cache, on 2 GiB of lines of 40 to 160 bytes: an absent literal
# of 10 bytes, a literal in 1 % of the lines, the same ignoring case (in 2 %: the other half in
# another case), and the expression ab[0-9]+cd (in 0.5 %). Each run times the three in turn, the
# order turned every other run (RUNS=N runs, default 5), and the medians are compared. The count
# of lines with a match must be the same for all three: the script says so for each case.
# Without FILE, the lines are made in a new folder under /tmp (index_bench's lines, with the words
# written into every 50th and 200th line) and removed at the end; grep runs with LC_ALL=C.
# Then one worker against rg -j1 (one thread): the absent literal and [a-z]+=[0-9]+ms, a regex
# whose only literals are short. BASE=OTHER/bench/search_bench adds another build's search as a
# column of the same runs (before and after a change, side by side).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
build=${1:-build}
search=$build/bench/search_bench make=$build/bench/index_bench
for program in "$search" "$make"; do
  [[ -x $program ]] || { echo "no $program: build it first (scripts/build.sh $build Release)" >&2; exit 1; }
done
runs=${RUNS:-5}
base=${BASE:-}
[[ -z $base || -x $base ]] || { echo "no $base" >&2; exit 1; }
bytes=${BYTES:-$((2 << 30))} # the size of the file made; BYTES=N for another
haveRg=1
command -v rg >/dev/null || { haveRg=; echo "rg is missing (Debian package: ripgrep): its column stays empty"; }

if [[ -n ${2:-} ]]; then
  file=$2 work=
else
  work=$(mktemp -d /tmp/search_bench.XXXXXX)
  file=$work/lines.txt
  trap 'rm -rf "$work"' EXIT
  echo "making $file"
  "$make" make "$work/base.txt" "$bytes" 40 160
  # Replaces bytes, so the lines keep their lengths (all of 40 bytes or more but the cut last one).
  awk '{
    if (NR % 50 == 7) $0 = substr($0, 1, 10) (NR % 100 == 7 ? "NeedleWord" : "nEEDLEwORD") substr($0, 21)
    if (NR % 200 == 71) { n = "" (NR % 90000 + 10); $0 = substr($0, 1, 29) "ab" n "cd" substr($0, 34 + length(n)) }
    print
  }' "$work/base.txt" >"$file"
  rm "$work/base.txt"
fi
cat "$file" >/dev/null

out=$(mktemp)
SecondsOut=$out
trap 'rm -f "$out"; [[ -z $work ]] || rm -rf "$work"' EXIT

# Case NAME GOAL SEARCH_ARGS -- RG_ARGS -- GREP_ARGS: the pattern is the last of each.
Case() {
  local name=$1 goal=$2
  shift 2
  local ours=() rg=() grep=()
  while [[ $1 != -- ]]; do ours+=("$1"); shift; done
  shift
  while [[ $1 != -- ]]; do rg+=("$1"); shift; done
  shift
  grep=("$@")
  local oursTimes=() baseTimes=() rgTimes=() grepTimes=() oursLines rgLines=- grepLines run
  for ((run = 1; run <= runs; ++run)); do
    local order=(ours base rg grep)
    ((run % 2)) || order=(grep rg base ours)
    for tool in "${order[@]}"; do
      case $tool in
      ours)
        oursTimes+=("$(Seconds "$search" "$file" "${ours[@]}")")
        oursLines=$(sed -n 's/.*lines=\([0-9]*\).*/\1/p' "$out")
        ;;
      base)
        [[ -z $base ]] && continue
        baseTimes+=("$(Seconds "$base" "$file" "${ours[@]}")")
        ;;
      rg)
        [[ -z $haveRg ]] && continue
        rgTimes+=("$(Seconds rg -c "${rg[@]}" "$file" || true)")
        rgLines=$(cat "$out")
        rgLines=${rgLines:-0} # rg prints no count for a file without a match
        ;;
      grep)
        grepTimes+=("$(LC_ALL=C Seconds grep -c "${grep[@]}" "$file" || true)")
        grepLines=$(cat "$out")
        ;;
      esac
    done
  done
  local o b=- r=- g
  o=$(Median "${oursTimes[@]}") g=$(Median "${grepTimes[@]}")
  [[ -z $haveRg ]] || r=$(Median "${rgTimes[@]}")
  [[ -z $base ]] || b=$(Median "${baseTimes[@]}")
  printf '%-26s %8s %8s %8s %8s %9s %9s %9s   lines %s %s %s: %s  (goal: %s)\n' "$name" "$o" "$b" "$r" "$g" \
    "$([[ $b == - ]] && echo - || Ratio "$b" "$r")" "$([[ $r == - ]] && echo - || Ratio "$o" "$r")" \
    "$(Ratio "$o" "$g")" "$oursLines" "$rgLines" "$grepLines" \
    "$([[ $oursLines == "$grepLines" && ($rgLines == - || $rgLines == "$oursLines") ]] && echo equal || echo DIFFER)" \
    "$goal"
}

echo "$(stat -c %s "$file") bytes, $(wc -l <"$file") lines, $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg);" \
  "medians of $runs runs, seconds"
printf '%-26s %8s %8s %8s %8s %9s %9s %9s   %s\n' case search base rg grep base/rg search/rg search/gr \
  "lines: search rg grep"
Case "absent literal" "<= 1.5 x rg" QzXjVwYqPj -- -F QzXjVwYqPj -- -F QzXjVwYqPj
Case "literal in 1 % of lines" "ahead of grep" NeedleWord -- -F NeedleWord -- -F NeedleWord
Case "the same, ignoring case" "ahead of grep" NeedleWord --icase -- -F -i NeedleWord -- -F -i NeedleWord
Case "regex ab[0-9]+cd" "<= 2 x rg" 'ab[0-9]+cd' --regex -- 'ab[0-9]+cd' -- -E 'ab[0-9]+cd'
Case "1 worker: absent literal" "<= 1 x rg -j1" QzXjVwYqPj --workers 1 -- -j1 -F QzXjVwYqPj -- -F QzXjVwYqPj
Case "1 worker: [a-z]+=[0-9]+ms" "<= 1 x rg -j1" '[a-z]+=[0-9]+ms' --regex --workers 1 -- -j1 '[a-z]+=[0-9]+ms' -- \
  -E '[a-z]+=[0-9]+ms'
echo "abort of the absent literal's search after 20 ms (goal: at most 10 ms):"
for run in 1 2 3; do "$search" "$file" QzXjVwYqPj --abort-after 20; done
