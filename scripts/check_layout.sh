#!/usr/bin/env bash
# scripts/check_layout.sh: each folder of src/ includes only the folders below it, and no engine
# folder includes Qt, so that the engine builds and is tested without a window system. The order,
# from the bottom: text, work, index, search, document, windows, app.
set -euo pipefail
cd "$(dirname "$0")/.."
# What each folder may include of the others (itself always).
declare -A allowed=(
  [text]=""
  [source]="text"
  [work]=""
  [index]="text source work"
  [search]="text source work index"
  [document]="text source work index search"
  [windows]="text source work index search document"
  [app]="text source work index search document windows"
)
engine=(text source work index search document)
status=0
for folder in "${!allowed[@]}"; do
  [[ -d src/$folder ]] || { echo "src/$folder is missing"; status=1; continue; }
  while IFS= read -r line; do
    file=${line%%:*}
    included=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$line")
    [[ $included == "$folder" ]] && continue
    [[ " ${allowed[$folder]} " == *" $included "* ]] && continue
    echo "$file: $folder/ may not include $included/: ${line#*:}"
    status=1
  done < <(grep -HE '#include "[a-z]+/' src/"$folder"/* | grep -vE '#include "(rtl|os|gui|grid)/' || true)
done
for folder in "${engine[@]}"; do
  if grep -HnE '#include <Q' src/"$folder"/* ; then
    echo "src/$folder/ is engine code: no Qt"
    status=1
  fi
done
unplaced=$(find src -maxdepth 1 -type f ! -name CMakeLists.txt)
if [[ -n $unplaced ]]; then
  echo "units outside a folder: $unplaced"
  status=1
fi
exit $status
