#!/usr/bin/env bash
# Sets up the machine, checks the layout of the code (clang-format), builds, and runs every test
# three ways: a plain build, the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
# and the engine tests under ThreadSanitizer; then builds the engine by Clang with its lock
# annotations checked (-Wthread-safety as errors), and the support library's tests, the lock's
# among them.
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
# The annotations are checked as the engine compiles; its tests would only run again what the
# plain build ran, and the whole command must stay within half an hour on two cores.
cmake -S . -B build-tsa -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DVANDREL_ENGINE_ONLY=ON \
  -DVANDREL_THREAD_SAFETY=ON >/dev/null
cmake --build build-tsa --parallel "$jobs" --target vandrel_engine jxlib_tests
