#!/usr/bin/env bash
# scripts/format.sh [--check]: lays out every C++ file of the project with the committed
# .clang-format; with --check it changes nothing and fails when a file is not laid out so.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ ${1:-} == --check ]]; then
  clang-format --dry-run -Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
