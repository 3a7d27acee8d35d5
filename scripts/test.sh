#!/usr/bin/env bash
# Sets up the machine, checks the layout of the code (clang-format), builds, and runs every test
# four ways: a plain build, the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
# the engine tests under ThreadSanitizer, and the engine built by Clang with its lock annotations
# checked (-Wthread-safety as errors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest_args=(--output-on-failure --parallel "$jobs" --timeout 600)

echo "== Layout (clang-format; scripts/format.sh puts it right) =="
scripts/format.sh --check

echo "== Folders (each includes only the ones below it; the engine no Qt) =="
scripts/check_layout.sh

echo "== Tests (build/) =="
scripts/build.sh build Release
ctest --test-dir build "${ctest_args[@]}"

echo "== Tests under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/) =="
scripts/build.sh build-asan Debug -DVANDREL_SANITIZE=address,undefined
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan "${ctest_args[@]}"

echo "== Engine tests under ThreadSanitizer (build-tsan/) =="
scripts/build.sh build-tsan Debug -DVANDREL_SANITIZE=thread -DVANDREL_ENGINE_ONLY=ON
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L engine "${ctest_args[@]}"

echo "== Engine by Clang, lock annotations checked (build-tsa/) =="
scripts/build.sh build-tsa Debug -DCMAKE_CXX_COMPILER=clang++ -DVANDREL_ENGINE_ONLY=ON -DVANDREL_THREAD_SAFETY=ON
ctest --test-dir build-tsa -L engine "${ctest_args[@]}"
