#!/usr/bin/env bash
# scripts/screenshot.sh [OUT]: the README's picture of the real window (default docs/vandrel.png).
# Builds the program, writes a sample service log of 2,000,000 lines, shows it on a virtual X
# display with a window manager, goes to a line, searches the file, and grabs the window with its
# frame, its find bar showing the matches of a search and the list of every matching line. Needs Xvfb, openbox, xdotool and ImageMagick; installs the missing ones.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/vandrel.png}
scripts/setup.sh
need=()
for p in xvfb openbox xdotool imagemagick; do
  [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true) == "install ok installed" ]] || need+=("$p")
done
if [[ ${#need[@]} -gt 0 ]]; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
scripts/build.sh build Release

work=$(mktemp -d)
pids=()
cleanup() {
  kill "${pids[@]}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

log=$work/service.log
awk 'BEGIN {
  split("INFO INFO INFO INFO DEBUG WARN INFO ERROR", level, " ")
  split("http db cache auth queue", part, " ")
  split("GET /api/orders 200|GET /api/users/42 200|POST /api/orders 201|GET /health 200|PUT /api/cart 409", req, "|")
  for (i = 0; i < 2000000; i++) {
    s = 36000 + int(i / 23); l = level[i % 8 + 1]; p = part[i % 5 + 1]
    if (p == "http") m = req[i % 5 + 1] " in " (i * 7 % 90 + 3) " ms"
    else if (p == "db") m = "query orders_by_user took " (i * 13 % 400) " ms, " (i % 50) " rows"
    else if (p == "cache") m = "hit ratio " (80 + i % 19) "%, " (i * 31 % 10000) " keys"
    else if (p == "auth") m = "token refreshed for user " (i * 17 % 5000)
    else m = "job " i " done, " (i % 12) " waiting"
    printf "2026-12-22 %02d:%02d:%02d.%03d %-5s [%s] %s\n", int(s / 3600) % 24, int(s / 60) % 60, s % 60, i % 1000, l, p, m
  }
}' > "$log"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY=$display build/vandrel "$log" >/dev/null 2>&1 &
pids+=($!)

window=
for _ in $(seq 50); do
  window=$(DISPLAY=$display xdotool search --name "service.log - Vandrel" 2>/dev/null | head -1) && [[ -n $window ]] && break
  sleep 0.2
done
[[ -n $window ]] || { echo "The window did not appear." >&2; exit 1; }
export DISPLAY=$display
xdotool windowsize "$window" 1000 700
xdotool windowmove "$window" 40 40
sleep 2 # the index is built: the count is final
xdotool windowactivate --sync "$window"
xdotool key ctrl+g
dialog=
for _ in $(seq 25); do
  dialog=$(xdotool search --name "^Goto$" 2>/dev/null | head -1) && [[ -n $dialog ]] && break
  sleep 0.2
done
[[ -n $dialog ]] || { echo "The Goto dialog did not appear." >&2; exit 1; }
xdotool windowactivate --sync "$dialog"
xdotool key ctrl+a
xdotool type --delay 30 "1234567"
xdotool key Return
sleep 1
xdotool windowactivate --sync "$window"
xdotool key ctrl+shift+f
sleep 0.5
xdotool type --delay 30 "ERROR [db]"
xdotool key Return
sleep 1
xdotool key alt+a
sleep 2
mkdir -p "$(dirname "$out")"
import -frame -window "$window" "$out"
echo "Wrote $out"
