# Sourced by the benchmark scripts: a command's whole-process seconds, and the median and the
# ratio those figures are quoted by.

# Runs "$@" with its output into $SecondsOut (dropped when unset); prints the seconds it took.
Seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >"${SecondsOut:-/dev/null}"
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'
}
Median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
Ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
